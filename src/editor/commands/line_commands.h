// The editor's commands on the current line, the tagged lines and the whole listing.
#pragma once

namespace tk {

struct EditorSession;

struct ListingLine;

// Adopts an orphan, abandons a listed file, or makes a wildcard match an entry of its own.
void toggle_line(EditorSession& session, ListingLine& line);
// Removes line `index` ('N': ask first, 'Y': do not ask); a present file is deleted from
// the disk, and the wildcard matches naming it go with it (`removed_before`, when given,
// counts those above the line). 0 when the line was removed, -1 otherwise.
int delete_line(EditorSession& session, int index, char confirm, int* removed_before = nullptr);

void tag_line(EditorSession& session);                   // T
void untag_all(EditorSession& session);                  // U
void adopt_or_abandon(EditorSession& session);           // A
void grab_all(EditorSession& session);                   // G
void delete_current(EditorSession& session);             // D
void kill_tagged(EditorSession& session, bool ask_how);  // K (asking), ^K (without a question)
void zap_line(EditorSession& session);                   // Y
void zap_file(EditorSession& session);                   // Z
void insert_line(EditorSession& session);                // I
void ditto(EditorSession& session);                      // "

}  // namespace tk
