#pragma once
// A small owning wrapper over SQLite's C API: a connection closes itself and a statement finalizes
// itself when it goes, so no path leaks either. Values always travel as bound parameters.

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace stagewright::sqlite {

class Statement {
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // False when preparing failed.
    explicit operator bool() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }

    // Parameters count from 1. False when the statement is missing or SQLite refuses the value.
    bool bind(int index, std::string_view text);
    bool bind(int index, int64_t value);
    // SQLITE_ROW, SQLITE_DONE or an error code (SQLITE_MISUSE without a statement).
    int step();
    // A column of the current row as text; the empty text for NULL or a column that is not there.
    std::string columnText(int column) const;
    bool columnIsNull(int column) const;
    int64_t columnInt64(int column) const;
    // The statement's text with its bound values written in, as SQLite shows it.
    std::string expandedSQL() const;
    // Finalizes now (also done when the statement goes).
    void finalize();

private:
    sqlite3_stmt* statement_ = nullptr;
};

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // How long a statement waits for another connection (another editor) to release the database
    // before it fails as busy.
    static constexpr int busyTimeoutMilliseconds = 3000;

    // Opens (creating when missing) the database file, waiting up to busyTimeoutMilliseconds while
    // another connection holds it; `result` receives SQLite's answer. The connection is empty when
    // opening failed. No file of the database is opened that is not a regular file (or not there yet,
    // when it is made): a device, a pipe or a socket in the place of the database, its log or its journal
    // fails with SQLITE_CANTOPEN, at once, where SQLite would wait on a pipe for ever.
    static Connection open(const std::string& path, int& result);

    explicit operator bool() const { return db_ != nullptr; }
    sqlite3* get() const { return db_; }

    // An empty statement when the text cannot be prepared (also without a connection).
    Statement prepare(std::string_view sql) const;
    // SQLite's text for the connection's last failure ("out of memory" without a connection).
    std::string errorMessage() const;
    // Closes now; SQLITE_OK when closed or when there was nothing to close. A connection that
    // refuses to close stays open (and is closed when it goes).
    int close();

private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

// The statements run on the connection while it lives form one transaction: they reach the disk
// together, with one journal sync instead of one per statement, or (when the process dies before the
// end) not at all. It begins as the database's writer at once, waiting for other connections like any
// statement: a transaction that read first could find, when it came to write, another writer that it
// may not wait for. It commits when it goes unless commit() did; without a connection, or when one is
// already open on it, it does nothing.
class Transaction {
public:
    explicit Transaction(const Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Whether the statements that follow run in a transaction (this one, or one already open); when
    // not, failure() says why it could not begin.
    bool open() const { return open_; }
    // Ends the transaction, writing its changes; false when that failed (its changes are then rolled
    // back, and failure() says why). True when there was nothing of its own to end.
    bool commit();
    // SQLite's text for why the transaction could not begin or end.
    const std::string& failure() const { return failure_; }

private:
    sqlite3* db_ = nullptr;
    bool open_ = false;
    std::string failure_;
};

} // namespace stagewright::sqlite
