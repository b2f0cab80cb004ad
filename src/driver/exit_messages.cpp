/*
 * Maps an exit code to its message through a fixed table, giving nullptr when the code has none.
 */
#include "driver/exit_messages.h"

namespace tk {

const char* exit_message(int code) {
    // Position carries the meaning: index n holds the text for code n + 1, so code 4 gives "Unable
    // to find Tarn-Kel configuration file", and inserting or reordering entries shifts the codes
    // after them.
    static constexpr const char* kTexts[] = {
        "Not enough memory available",
        "unable to find any areas that you are privileged to access",
        "Lost Carrier!",
        "Unable to find Tarn-Kel configuration file",
        "can't open .PRM file",
        "fatal write error on .PRM file",
        "Unable to open configuration file",
        "Tarn version not specified",
        "file list processing aborted",
        "ANSI not loaded",
        "No system*.dat files found. Please run in Tarn directory.",
        "Can't alloc space for LastUser file",
        "Can't open LastUser file",
        "Bad read of LastUser file",
        "Can't produce list file, since no output file was declared",
        "begin tarn-kel missing in halcyon config file",
        "Unable to open SYSFILE.DAT",
        "internal processing error",
        "specified area not found",
        "cbinit error",
        "unable to locate sysfile.dat",
        "realloc failed - not enough memory",
        "Unable to locate filesbbs.dat - insure TARN environment is set properly",
    };
    static_assert(sizeof kTexts / sizeof kTexts[0] == 23);
    // Codes 0 and -1 stop here, before the index could fall outside the table.
    if (code < 1 || code > 23) return nullptr;
    return kTexts[code - 1];
}

}  // namespace tk
