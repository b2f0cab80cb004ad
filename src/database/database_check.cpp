#include "database/database_check.h"

namespace tk::db {

DatabaseCheck check_files_database(const std::string&, int, int) {
    return {};
}

bool rebuild_index_offline(const std::string&, std::string& error) {
    error = "not built yet";
    return false;
}

}  // namespace tk::db
