// The catalogue entries, in table order. Each entry is one string: the key (kind digit
// and four hex digits), a reserved "0", the format flag ("0" formatted, "1" literal), the
// key of the continuation entry ("00000" for none), then the text.
#include "text/catalogue_table.h"

namespace tk {

namespace {

// The compiler joins the two literals of an entry, and the comma ends it; without that comma two
// entries would merge and the second key could not be found. "314010131402" reads as key "31401",
// reserved "0", flag "1", next key "31402". The leading 3 keeps this usage line apart from message
// "01401". The usage text starts at "01400", continues at "31400" and runs to "31409", whose next
// key is "00000". A list with "^" separators needs flag "1": as a formatted entry, "^Monday" would
// be rejected as an invalid placeholder.
const char* const kEntries[] = {
    "0002B0100000"
    "***STANDARD MESSAGES****",
    "000AA0100000"
    "yes",
    "000AB0100000"
    "no",
    "000AC0100000"
    "No interactive help available.",
    "000AD0000000"
    "Argument ^01A065 not recognized.",
    "000AE0000000"
    "Parameter ^01A065 not recognized.",
    "000AF0100000"
    "Please answer 'yes' or 'no'.",
    "000B00100000"
    "Key is inactive at this time.",
    "000B10100000"
    "Sunday^Monday^Tuesday^Wednesday^Thursday^Friday^Saturday^",
    "000B20100000"
    "Sun^Mon^Tue^Wed^Thu^Fri^Sat^",
    "000B30100000"
    "January^February^March^April^May^June^July^August^September^October^November^December^",
    "000B40100000"
    "Jan^Feb^Mar^Apr^May^Jun^Jul^Aug^Sep^Oct^Nov^Dec^",
    "000B50000000"
    "[^01A006] called with the ]incorrect number of arguments.",
    "000CE0000000"
    "Press ENTER to continue. [-Message ^01A005-]",
    "000CF0100000"
    "Do you wish more help?  (Type yes or no)",
    "000DF0100000"
    "Press HELP key for more help; press XMIT key to exit help.",
    "000EF0000000"
    "End of message ^01A005",
    "000FF0100000"
    "^^[[]]",
    "014000131400"
    "Usage:   tarn-kel [-l] [-c control_file_name] [-a##] [-b####][-p#] [-k] [-w]",
    "314000131401"
    "Options:",
    "314010131402"
    "       -l                produce file areas listing",
    "314020131403"
    "       -c FileName.Ext   specify name of control file",
    "314030131404"
    "       -bBaud            Running Remote, Set Baud NUMBER",
    "314040131405"
    "       -pPort            Running Remote, Set Port NUMBER",
    "314050131406"
    "       -w                If Remote, use FOSSIL WatchDog",
    "314060131407"
    "       -k                Run from Keyboard (BIOS display)",
    "314070131408"
    "       -v                Run from Keyboard (ANSI display)",
    "314080131409"
    "       -d                Toggle DTR off while running.",
    "314090100000"
    "       -aAREA            specify an area NUMBER",
    "014010100000"
    "Not enough memory available",
    "014020100000"
    "unable to find any areas that you are privileged to access",
    "014030100000"
    "Lost Carrier!",
    "014040100000"
    "Unable to find Tarn-Kel configuration file",
    "014050100000"
    "can't open .PRM file",
    "014060100000"
    "fatal write error on .PRM file",
    "014070100000"
    "Unable to open configuration file",
    "014080100000"
    "Tarn version not specified",
    "014090100000"
    "file list processing aborted",
    "0140A0100000"
    "ANSI not loaded",
    "0140B0100000"
    "No system*.dat files found. Please run in Tarn directory.",
    "0140C0100000"
    "Can't alloc space for LastUser file",
    "0140D0100000"
    "Can't open LastUser file",
    "0140E0100000"
    "Bad read of LastUser file",
    "0140F0100000"
    "Can't produce list file, since no output file was declared",
    "014100100000"
    "begin tarn-kel missing in halcyon config file",
    "014110100000"
    "Unable to open SYSFILE.DAT",
    "014120100000"
    "internal processing error",
    "014130100000"
    "specified area not found",
    "014140100000"
    "cbinit error",
    "014150100000"
    "unable to locate sysfile.dat",
    "014160100000"
    "realloc failed - not enough memory",
    "014170100000"
    "Unable to locate filesbbs.dat - insure TARN environment is set properly",
    "014200000000"
    "unable to open file ^01A065",
    "014210000000"
    "unable to create file ^01A065",
    "014220000000"
    "unable to rename file ^01A065 to ^02A065",
    "014230000000"
    "unable to delete file ^01A065",
    "014240000000"
    "Read error [on file ^01A065]",
    "014250000000"
    "Write error [on file ^01A065]",
    "014260000000"
    "Seek error [on file ^01A065]",
    "014270000000"
    "unable to locate file[ ^01A065]",
    "014280000000"
    "[^01A065 ]is not a directory",
    "014290000000"
    "unable to locate directory[ ^01A065]",
    "0142A0000000"
    "unable to create directory[ ^01A065]",
    "014300100000"
    "Not enough free disk space on destination drive",
    "014310100000"
    "Warning, changes have been made. Quit or Save _",
    "014320100000"
    "delete this entry? (y/N) _",
    "014330100000"
    "Start Sorting at: ___",
    "014340100000"
    "End Sorting at: ___",
    "014350100000"
    "Sort by name or date? [N,d]:_",
    "014360100000"
    "Sort Ascending or descending? [A,d]:_",
    "014370100000"
    "FILES.BBS does not exists! Create one? Y",
    "014380100000"
    "Jump to line # ? ___",
    "014390100000"
    "Which Area?  (Q = Quit) _____",
    "0143A0100000"
    "stop and Confirm each tagged line or Go-for-the-whole-thing? [C,g] _",
    "0143B0100000"
    "Zap this file? (y/N) _",
    "0143C0100000"
    "Delete this file? (y/N) _",
    "0143D0100000"
    "Delete this line? (y/N) _",
    "0143E0100000"
    "Match found: A)ccept C)ontinue R)everse A",
    "0143F0100000"
    "File already exists! Overwrite? Y",
    "014400100000"
    "enter lock to toggle (A-Z,0-5) _",
    "014410100000"
    "directory does not exist! Create one? Y",
    "014420100000"
    "file does not exist! Move it? Y",
    "014430100000"
    "file exists in both directories. Delete file in current area? Y",
    "014440100000"
    "Can't copy file(s)! Not enough free disk space!",
    "014450100000"
    "Sorry, you're not authorized",
    "014460000000"
    "Can't get filelength [of file ^01A065]",
    "014470100000"
    "Area(s) added or deleted from sysfile.dat. Please run TKSYNC first",
    "014480100000"
    "Warning - altpath is current directory",
    "014500100000"
    "Tarn-Kel Configurator",
    "014510100000"
    "main",
    "014520100000"
    "display and/or edit the configuration section",
    "014530100000"
    "set privilege levels for function access",
    "014540100000"
    "display and/or edit the print section",
    "014550100000"
    "output the configuration to a file or device",
    "014560100000"
    "quit tkconfig and return to caller",
    "014570100000"
    "help is not available yet",
    "014580100000"
    "configuration",
    "014590100000"
    "Tarn version",
    "0145A0100000"
    "backup files.bbs",
    "0145B0100000"
    "format for displaying file date (blank = don't show date)",
    "0145C0100000"
    "trim comments",
    "0145D0100000"
    "quiet mode",
    "0145E0100000"
    "Path name of the error logging file",
    "0145F0100000"
    "display and/edit the local parameters",
    "014600100000"
    "video output method for local screen",
    "014610100000"
    "color/mono",
    "014620100000"
    "number of columns across screen 80/132",
    "014630100000"
    "number of horizontal lines on the screen 25/43",
    "014640100000"
    "display and/edit the remote parameters",
    "014650100000"
    "remote screen output mode",
    "014660100000"
    "return to main menu",
    "014670100000"
    "area and xarea are mutually exclusive",
    "014680100000"
    "list file",
    "014690100000"
    "configuration for a list file",
    "0146A0100000"
    "first header line for list file",
    "0146B0100000"
    "second header line for list file",
    "0146C0100000"
    "third header line for list file",
    "0146D0100000"
    "Path name of list (output) file",
    "0146E0100000"
    "Number of days for new files list",
    "0146F0100000"
    "Lines per page",
    "014700100000"
    "Columns per line",
    "014710100000"
    "below ... don't see rest of line/file",
    "014720100000"
    "print the date",
    "014730100000"
    "wrap long lines",
    "014740100000"
    "strip escape sequences",
    "014750100000"
    "print missing files",
    "014760100000"
    "print zero length files",
    "014770100000"
    "print totals for each area",
    "014780100000"
    "print comment lines",
    "014790100000"
    "format output for sort",
    "0147A0100000"
    "only list areas below this priv level",
    "0147B0100000"
    "when to print page headers",
    "0147C0100000"
    "only list files for selected areas",
    "0147D0100000"
    "list files for except for selected areas",
    "0147E0100000"
    "areas to print",
    "0147F0100000"
    "privileges",
    "014800100000"
    "msgs",
    "014810100000"
    "user with ... priv can kill files",
    "014820100000"
    "user with ... priv can adopt orphans",
    "014830100000"
    "user with ... priv can abandon files",
    "014840100000"
    "user with ... priv can change areas",
    "014850100000"
    "user with ... priv can do a raw dir",
    "014860100000"
    "display and/or edit the configuration section",
    "014870100000"
    "display and/or edit the msgs section",
    "014880100000"
    "display and/or edit the message section",
    "014890100000"
    "areas to exclude from print",
    "014900100000"
    "Uploaded by:",
    "014910100000"
    "Updated:",
    "014920100000"
    "processing .PRM file",
    "014930000000"
    "***** ^01A016 total files in all areas",
    "014940000000"
    "***** ^01A016 total bytes in all areas",
    "014950000000"
    "***** ^01A016 total files in area ^02D505",
    "014960000000"
    "***** ^01A016 total bytes in area ^02D505",
    "014970000000"
    "Download Area # ^01D105 - ^02A065",
    "014980000000"
    "processing area ^01D505 ^02A065",
    "014990100000"
    "No files",
    "0149A0000000"
    "area ^01D105 not found",
    "014A00100000"
    "Tarn 1.20 extra file parameters",
    "014A10100000"
    "Privilege needed to download this file",
    "014A20100000"
    "Locks needed to download this file",
    "014A30100000"
    "who uploaded this file",
    "014A40100000"
    "number of downloads/requests",
    "014A50100000"
    "directory for file when it's not in the current area",
    "014A60100000"
    "date file was uploaded",
    "014A70100000"
    "time file was uploaded",
    "014A80100000"
    "change uploader name to the default uploader name or sysop name",
    "014A90100000"
    "change upload date/time to file date/time",
    "014AA0100000"
    "change upload date/time to current date/time (now)",
};

}  // namespace

// The span takes its length from the array, so a new entry needs no count or end marker. Its
// strings have static storage and stay valid for the whole run. fetch walks it from the front on
// each lookup. In a formatted entry, brackets enclose text that depends on an argument: "[^01A065
// ]is not a directory" becomes "foo is not a directory" for "foo", and "is not a directory" when
// the argument is missing. A text argument longer than the placeholder's last two digits, here 65,
// is replaced by asterisks.
std::span<const char* const> catalogue_entries() {
    return kEntries;
}

}  // namespace tk
