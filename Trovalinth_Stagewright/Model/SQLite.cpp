#include "Trovalinth_Stagewright/Model/SQLite.h"

#include "platform/foundation/files.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stagewright::sqlite {

namespace {

// The system's own file layer, which the editor's hands every file to.
sqlite3_vfs* systemFiles() {
    static sqlite3_vfs* const system = sqlite3_vfs_find(nullptr);
    return system;
}

// The system's layer's own open(), where the layer lets it be replaced (openWithoutWaiting is then in
// its place), and the name openRegularFile has it open on this thread now (null when none).
using OpenCall = int (*)(const char*, int, int);
OpenCall systemOpen = nullptr;
thread_local const char* opening = nullptr;

// The open() the system's layer makes. The file openRegularFile has it open is opened without waiting
// (a pipe would hold the open until something wrote into it, and where the user may only read it the
// layer opens it so) and kept only when what was opened is a regular file: the decision is made on the
// descriptor, so nothing put in the file's place after the look is ever read. Whatever else the layer
// opens (a folder to sync, a device of its own) is opened as it asks.
int openWithoutWaiting(const char* path, int flags, int mode) {
    if (!opening || !path || std::strcmp(path, opening) != 0) return systemOpen(path, flags, mode);
    const int fd = systemOpen(path, flags | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) return fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
        ::close(fd);
        errno = error;
        return -1;
    }
    // A regular file's reads never wait anyway: the descriptor is left as the layer asked for it.
    if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Opens a file of a database (the database itself, its log, its journal) only when it is a regular file
// or not there yet: SQLite would wait for ever on a pipe (its reads block until something writes into
// it), and a device or a socket holds no database. A device, a pipe or a socket that is there already is
// not opened at all (platform::files::refusalToRead, a look: the file is not opened a second time, which
// would drop the process's locks on it when closed); what the system's layer then opens is decided on
// as it was opened (openWithoutWaiting). Where the layer's open() cannot be replaced, the file opened is
// looked at again by its name instead.
int openRegularFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* const system = systemFiles();
    if (!name) return system->xOpen(system, name, file, flags, outFlags);
    if (platform::files::refusalToRead(name) == platform::files::FileError::notRegular) {
        file->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    const char* const outer = std::exchange(opening, name);
    const int result = system->xOpen(system, name, file, flags, outFlags);
    opening = outer;
    if (result != SQLITE_OK || !file->pMethods || systemOpen) return result;
    // The file opened is the one at the name now (it did not move), and that is a regular file.
    int moved = 0;
    if (file->pMethods->xFileControl(file, SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) moved = 0;
    struct stat info {};
    if (!moved && ::stat(name, &info) == 0 && S_ISREG(info.st_mode)) return SQLITE_OK;
    file->pMethods->xClose(file);
    file->pMethods = nullptr;
    return SQLITE_CANTOPEN;
}

// The system's layer with openRegularFile in its place for opening, under a name of its own.
const char* regularFilesLayer() {
    static sqlite3_vfs layer = [] {
        sqlite3_vfs* const system = systemFiles();
        // The system's open() calls are the layer's to replace where it lets them be (one table for the
        // whole process; openWithoutWaiting passes on every open but those openRegularFile asks for).
        if (system->iVersion >= 3 && system->xGetSystemCall && system->xSetSystemCall)
            if (const sqlite3_syscall_ptr own = system->xGetSystemCall(system, "open")) {
                systemOpen = reinterpret_cast<OpenCall>(own);
                if (system->xSetSystemCall(system, "open",
                                           reinterpret_cast<sqlite3_syscall_ptr>(&openWithoutWaiting)) !=
                    SQLITE_OK)
                    systemOpen = nullptr;
            }
        sqlite3_vfs copy = *system;
        copy.pNext = nullptr;
        copy.zName = "stagewright-regular-files";
        copy.xOpen = openRegularFile;
        return copy;
    }();
    static const bool registered = sqlite3_vfs_register(&layer, 0) == SQLITE_OK;
    return registered ? layer.zName : nullptr;
}

} // namespace

Statement::~Statement() {
    finalize();
}

Statement::Statement(Statement&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        finalize();
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

void Statement::finalize() {
    if (statement_) sqlite3_finalize(statement_);
    statement_ = nullptr;
}

bool Statement::bind(int index, std::string_view text) {
    if (!statement_) return false;
    return sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
           SQLITE_OK;
}

bool Statement::bind(int index, int64_t value) {
    if (!statement_) return false;
    return sqlite3_bind_int64(statement_, index, value) == SQLITE_OK;
}

int Statement::step() {
    if (!statement_) return SQLITE_MISUSE;
    return sqlite3_step(statement_);
}

std::string Statement::columnText(int column) const {
    if (!statement_ || column < 0 || column >= sqlite3_column_count(statement_)) return {};
    const auto* text = sqlite3_column_text(statement_, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

bool Statement::columnIsNull(int column) const {
    if (!statement_ || column < 0 || column >= sqlite3_column_count(statement_)) return true;
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

int64_t Statement::columnInt64(int column) const {
    if (!statement_ || column < 0 || column >= sqlite3_column_count(statement_)) return 0;
    return sqlite3_column_int64(statement_, column);
}

std::string Statement::expandedSQL() const {
    if (!statement_) return {};
    char* expanded = sqlite3_expanded_sql(statement_);
    if (!expanded) {
        const char* plain = sqlite3_sql(statement_);
        return plain ? plain : "";
    }
    std::string out(expanded);
    sqlite3_free(expanded);
    return out;
}

Connection::~Connection() {
    if (db_) sqlite3_close_v2(db_);
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        if (db_) sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Connection Connection::open(const std::string& path, int& result) {
    sqlite3* db = nullptr;
    result =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, regularFilesLayer());
    if (result != SQLITE_OK) {
        // SQLite hands out a handle even when opening fails; it must still be closed.
        if (db) sqlite3_close(db);
        return Connection();
    }
    sqlite3_busy_timeout(db, busyTimeoutMilliseconds);
    return Connection(db);
}

std::string Connection::errorMessage() const {
    return sqlite3_errmsg(db_);
}

Statement Connection::prepare(std::string_view sql) const {
    if (!db_) return Statement();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        if (statement) sqlite3_finalize(statement);
        return Statement();
    }
    return Statement(statement);
}

int Connection::close() {
    if (!db_) return SQLITE_OK;
    const int result = sqlite3_close(db_);
    if (result == SQLITE_OK) db_ = nullptr;
    return result;
}

Transaction::Transaction(const Connection& connection) {
    sqlite3* db = connection.get();
    if (!db) return;
    if (!sqlite3_get_autocommit(db)) {
        open_ = true;
        return;
    }
    if (sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        failure_ = sqlite3_errmsg(db);
        return;
    }
    db_ = db;
    open_ = true;
}

bool Transaction::commit() {
    sqlite3* db = std::exchange(db_, nullptr);
    if (!db || sqlite3_get_autocommit(db)) return true;
    if (sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    failure_ = sqlite3_errmsg(db);
    sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    return false;
}

Transaction::~Transaction() {
    commit();
}

} // namespace stagewright::sqlite
