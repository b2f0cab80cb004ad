// The editor's commands on the current line, the tagged lines and the whole listing.
#pragma once

namespace tk {

struct ListingLine;

// Adopts an orphan, abandons a listed file, or makes a wildcard match an entry of its own.
void toggle_line(ListingLine& line);
// Removes line `index` ('N': ask first, 'Y': do not ask); a present file is deleted from
// the disk, and the wildcard matches naming it go with it (`removed_before`, when given,
// counts those above the line). 0 when the line was removed, -1 otherwise.
int delete_line(int index, char confirm, int* removed_before = nullptr);

void tag_line();                 // T
void untag_all();                // U
void adopt_or_abandon();         // A
void grab_all();                 // G
void delete_current();           // D
void kill_tagged(bool ask_how);  // K (asking), ^K (without a question)
void zap_line();                 // Y
void zap_file();                 // Z
void insert_line();              // I
void ditto();                    // "

}  // namespace tk
