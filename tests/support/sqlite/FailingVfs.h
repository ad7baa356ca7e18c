#pragma once
// A SQLite VFS over the system's default one that makes the n-th write fail, as SQLite's
// own crash tests do: installed as the default VFS of the process (every connection opened
// afterwards goes through it), it passes everything on until armed; armed with n, the n-th
// xWrite from then on returns SQLITE_IOERR_WRITE without writing, and the writes after it
// pass again. Writes of every file count: the database, its WAL and the side file.
//
//     auto& vfs = korva::test::FailingVfs::install();   // before the connections open
//     vfs.failNthWrite(3);
//     ... the operation under test ...
//     EXPECT_TRUE(vfs.failed());
//     vfs.disarm();
namespace korva::test {

class FailingVfs {
public:
    static FailingVfs& install();

    void failNthWrite(int n);   // 1-based, counted from this call
    void disarm();
    bool failed() const;        // the armed write came and failed
    int writes() const;         // writes seen since the last failNthWrite
};

} // namespace korva::test
