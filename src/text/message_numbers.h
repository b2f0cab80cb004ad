// The catalogue's message numbers that the program asks for, named after what the message
// says (catalogue_table.cpp holds the texts). The standard-error text of exit code c is
// message 0x1400 + c (msg_exit_text); those are not named one by one.
#pragma once

namespace tk {

// Standard messages.
constexpr int MSG_SHORT_DAY_NAMES = 0x00B2;    // "Sun^Mon^...^Sat^"
constexpr int MSG_SHORT_MONTH_NAMES = 0x00B4;  // "Jan^Feb^...^Dec^"
constexpr int MSG_PRESS_ENTER = 0x00CE;        // "Press ENTER to continue. ..."

// The command line.
constexpr int MSG_USAGE = 0x1400;  // "Usage:   tarn-kel [-l] ..." and the options after it

// Errors.
constexpr int MSG_UNABLE_TO_OPEN_FILE = 0x1420;    // "unable to open file ..."
constexpr int MSG_UNABLE_TO_CREATE_FILE = 0x1421;  // "unable to create file ..."
constexpr int MSG_UNABLE_TO_RENAME = 0x1422;       // "unable to rename file ... to ..."
constexpr int MSG_UNABLE_TO_DELETE = 0x1423;       // "unable to delete file ..."
constexpr int MSG_READ_ERROR = 0x1424;             // "Read error [on file ...]"
constexpr int MSG_WRITE_ERROR = 0x1425;            // "Write error [on file ...]"
constexpr int MSG_UNABLE_TO_LOCATE_FILE = 0x1427;  // "unable to locate file[ ...]"
constexpr int MSG_NOT_A_DIRECTORY = 0x1428;        // "[... ]is not a directory"
constexpr int MSG_UNABLE_TO_LOCATE_DIR = 0x1429;   // "unable to locate directory[ ...]"
constexpr int MSG_UNABLE_TO_CREATE_DIR = 0x142A;   // "unable to create directory[ ...]"

// The editor's questions.
constexpr int MSG_CHANGES_QUIT_OR_SAVE = 0x1431;  // "Warning, changes have been made. Quit or..."
constexpr int MSG_DELETE_THIS_ENTRY = 0x1432;     // "delete this entry? (y/N) _"
constexpr int MSG_SORT_START = 0x1433;            // "Start Sorting at: ___"
constexpr int MSG_SORT_END = 0x1434;              // "End Sorting at: ___"
constexpr int MSG_SORT_BY = 0x1435;               // "Sort by name or date? [N,d]:_"
constexpr int MSG_SORT_DIRECTION = 0x1436;        // "Sort Ascending or descending? [A,d]:_"
constexpr int MSG_CREATE_FILES_BBS = 0x1437;      // "FILES.BBS does not exists! Create one? Y"
constexpr int MSG_JUMP_TO_LINE = 0x1438;          // "Jump to line # ? ___"
constexpr int MSG_WHICH_AREA = 0x1439;            // "Which Area?  (Q = Quit) _____"
constexpr int MSG_CONFIRM_EACH_OR_GO = 0x143A;    // "stop and Confirm each tagged line or Go-..."
constexpr int MSG_ZAP_THIS_FILE = 0x143B;         // "Zap this file? (y/N) _"
constexpr int MSG_DELETE_THIS_FILE = 0x143C;      // "Delete this file? (y/N) _"
constexpr int MSG_DELETE_THIS_LINE = 0x143D;      // "Delete this line? (y/N) _"
constexpr int MSG_MATCH_FOUND = 0x143E;           // "Match found: A)ccept C)ontinue R)everse A"
constexpr int MSG_FILE_EXISTS = 0x143F;           // "File already exists! Overwrite? Y"
constexpr int MSG_LOCK_TO_TOGGLE = 0x1440;        // "enter lock to toggle (A-Z,0-5) _"
constexpr int MSG_CREATE_DIRECTORY = 0x1441;      // "directory does not exist! Create one? Y"
constexpr int MSG_MOVE_MISSING_FILE = 0x1442;     // "file does not exist! Move it? Y"
constexpr int MSG_DELETE_IN_CURRENT = 0x1443;     // "file exists in both directories. ..."
constexpr int MSG_NO_DISK_SPACE = 0x1444;         // "Can't copy file(s)! Not enough free ..."
constexpr int MSG_NOT_AUTHORIZED = 0x1445;        // "Sorry, you're not authorized"
constexpr int MSG_CANT_GET_LENGTH = 0x1446;       // "Can't get filelength [of file ...]"
constexpr int MSG_ALTPATH_IS_CURRENT = 0x1448;    // "Warning - altpath is current directory"
constexpr int MSG_HELP_NOT_AVAILABLE = 0x1457;    // "help is not available yet"
constexpr int MSG_RETURN_TO_MAIN_MENU = 0x1466;   // "return to main menu"

// The extra file parameters form.
constexpr int MSG_EXTRA_PARAMS_TITLE = 0x14A0;      // "Tarn 1.20 extra file parameters"
constexpr int MSG_HELP_PRIVILEGE = 0x14A1;          // "Privilege needed to download this file"
constexpr int MSG_HELP_LOCKS = 0x14A2;              // "Locks needed to download this file"
constexpr int MSG_HELP_UPLOADER = 0x14A3;           // "who uploaded this file"
constexpr int MSG_HELP_DOWNLOADS = 0x14A4;          // "number of downloads/requests"
constexpr int MSG_HELP_ALT_PATH = 0x14A5;           // "directory for file when it's not in ..."
constexpr int MSG_HELP_UPLOAD_DATE = 0x14A6;        // "date file was uploaded"
constexpr int MSG_HELP_UPLOAD_TIME = 0x14A7;        // "time file was uploaded"
constexpr int MSG_HELP_DEFAULT_UPLOADER = 0x14A8;   // "change uploader name to the default ..."
constexpr int MSG_HELP_FILE_UPLOAD_DATE = 0x14A9;   // "change upload date/time to file ..."
constexpr int MSG_HELP_TODAY_UPLOAD_DATE = 0x14AA;  // "change upload date/time to current ..."

// The list generator.
constexpr int MSG_UPLOADED_BY = 0x1490;            // "Uploaded by:"
constexpr int MSG_UPDATED = 0x1491;                // "Updated:"
constexpr int MSG_PROCESSING_PRM = 0x1492;         // "processing .PRM file"
constexpr int MSG_TOTAL_FILES_ALL_AREAS = 0x1493;  // "***** ... total files in all areas"
constexpr int MSG_TOTAL_BYTES_ALL_AREAS = 0x1494;  // "***** ... total bytes in all areas"
constexpr int MSG_TOTAL_FILES_IN_AREA = 0x1495;    // "***** ... total files in area ..."
constexpr int MSG_TOTAL_BYTES_IN_AREA = 0x1496;    // "***** ... total bytes in area ..."
constexpr int MSG_DOWNLOAD_AREA = 0x1497;          // "Download Area # ... - ..."
constexpr int MSG_PROCESSING_AREA = 0x1498;        // "processing area ... ..."
constexpr int MSG_NO_FILES = 0x1499;               // "No files"
constexpr int MSG_AREA_NOT_FOUND = 0x149A;         // "area ... not found"

}  // namespace tk
