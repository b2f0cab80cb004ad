// What the program keeps for the whole process, in one place, and why each is not passed:
// everything else lives in what a run makes and hands down (the editor's session, the list
// generator's source). reset_process_state() puts exactly the objects of the first list back
// to the values a start of the program finds.
//
// Reset to start values:
//   settings()             config    The control file's settings, read once at start and read
//                                    by every floor above config.
//   bbs_parameters()       config    Where the BBS keeps its files, found once at start.
//   run_state()            runtime   The command line and the run's mode (area, list mode,
//                                    prompt row); the exit sequence reads it after any failure.
//   exit_hooks()           runtime   What the exit sequence calls (cursor, re-index, reports,
//                                    the link); a failure anywhere ends the run through it.
//   exit sequence's step   runtime   Each step of the exit sequence runs once, whichever
//                                    program_exit call reaches it (reset_exit_steps).
//   date_settings()        text      The date order and separators, taken once from the
//                                    language and the settings.
//   catalogue entry        text      The message entry last fetched, that msg_current_text and
//                                    msg_fetch_next go on from (msg_reset_working_entry).
//   area table             areas     The areas read at start; every command looks areas up in
//                                    it (release_areas).
//   sysfile.dat handle     areas     Open for the run while the files database is in use
//                                    (close_sysfile).
//   files database         database  The open database files and the area index of the run
//                                    (db::reset_files_database).
//   B-tree engine          btree     The engine's pool and open trees, with the block cache
//                                    and the buffered-file registry they empty as they close
//                                    (cbexit); the cache's limit (bt::block_cache_limit).
//   keyboard               host      Keys queued for it, terminal bytes not yet decoded, the end
//                                    of input and its handler (host::reset_keyboard).
//   folder locks           host      The folders this process holds locked, one writer per
//                                    folder across runs (host::release_folder_locks).
//   folder cache           host      Folder listings kept for the run, so that a folder is read
//                                    once (host::folder_cache).
//   the clock              host      The moment the run takes as now, when one is fixed
//                                    (host::clear_test_clock).
//   console state          host      The terminal's saved modes, raw and alternate-screen state,
//                                    kept where the signal handlers reach them
//                                    (host::reset_console_state).
//   PC screen slot         host      The screen the run draws on, made when first asked for
//                                    (host::reset_pc_screen).
//   display()              term      The routines the run prints through, chosen once at start
//                                    for the console or the remote link.
//   screen()               term      The screen's size and modes, the same for the whole run.
//   local_devices()        term      The local screen, keyboard and console the display uses.
//   remote_routines()      term      The remote link's routines (the link of a door or port).
//   fossil_state()         term      The link's state: port, carrier, modes set at start.
//   diagnostics()          term      The log file, the clock and waits of timed messages, the
//                                    error reports; the exit sequence reports through them
//                                    (with install_exit_reports).
//   screen refusal         driver    Why start-up refused the terminal, for the exit text
//                                    (startup_forget_screen_refusal).
//
// Process-wide, not reset:
//   write and host-call faults   host  Test seams only: the tests' own reset clears them.
//   terminal capabilities, key   host  Read once from TERM and the terminal database; they
//   sequences                          stay what the terminal is.
//   the headless display         term  Installed once by benchmarks and fuzzers (tests use
//                                      their own fake terminals).
//   date and time texts          text  Buffers of the last formatted date and time: written
//                                      before every read.
//   the insertion's pinned list  btree Scratch of one B-tree insertion, emptied at its start.
//   temporary-name counters      host  Only make names unique in the process; starting them
//                                      again could meet a name in use.
#pragma once

namespace tk {

// Puts every object of the first list above back to its start value.
void reset_process_state();

}  // namespace tk
