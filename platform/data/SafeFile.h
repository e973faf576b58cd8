#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

// Replacing a file without ever leaving it half written: the new content is
// made in a temporary file beside the file it replaces, with that file's
// permissions, flushed to disk, and renamed over it in one step. Failures
// raise EFileError with a message that names the file and the cause.
namespace SafeFile {

// The file a name stands for: symbolic links are followed to the file they
// point to, which need not exist yet. Any other name is returned as given.
QString resolved(const QString &name);

// The kinds of work that write a temporary file beside their target.
enum class Work {
    New,     // a database made from nothing
    Rekey,   // a database exported under a new key
    Copy,    // a copy of another file
    Write,   // a file written anew (settings, exports)
};

// The temporary file beside 'target' for one kind of work: a fixed name, so
// that a leftover of an interrupted run is found again.
QString tempBeside(const QString &target, Work work);

// Creates 'temp' empty and exclusively, with the permissions and (where
// allowed) the owner of 'model'; without a model, with the permissions a
// new file gets. An existing 'temp' is an error.
void createLike(const QString &temp, const QString &model);

// Flushes a file's content to disk.
void flush(const QString &file);

// Puts 'temp' in the place of 'target' in one step and flushes the folder,
// so that the change survives a power cut. Unless 'replace', an existing
// 'target' is left alone and the move fails.
void moveInto(const QString &temp, const QString &target, bool replace);

// Removes a temporary database file and the journal the database engine
// may have left beside it. Quiet: a file that is not there is no error.
void removeTemp(const QString &temp);

// Removes what any interrupted work left beside 'target' (or beside the
// file it links to). Quiet, like removeTemp.
void removeLeftovers(const QString &target);

// The cause of a failed file operation in the user's words, from the
// error number the system gave ("磁盘空间不足", "没有写入权限", ...).
// 'reading' tells a refused read from a refused write.
QString causeOf(int error, bool reading = false);

// Copies 'source' into the temporary file beside 'target' (followed
// through links), with the permissions of 'modeOf', or when that is empty
// of the target (of the source for a new target), flushed, and gives the
// temporary file's name; the target is not touched. A failure leaves no
// temporary file and raises EFileError naming the file and the cause.
QString copyBeside(const QString &source, const QString &target, const QString &modeOf = QString());

// Copies 'source' over 'target' (followed through links): the copy is
// written into a temporary file beside the target, with the permissions of
// 'modeOf', or when that is empty of the target (of the source for a new
// target), flushed, and renamed into place only once it is whole. A
// failure leaves the target as it was and raises EFileError naming the
// file and the cause.
void copyOver(const QString &source, const QString &target, const QString &modeOf = QString());

// Writes 'target' (followed through links) anew: 'write' fills a
// temporary file beside it, which has the permissions of the file it
// replaces (of a new file when there is none), and which is flushed and
// renamed into place only once 'write' and every write into it succeeded.
// 'write' reports a failure of its own by returning false or raising. A
// failure leaves the target as it was, removes the temporary file and
// raises EFileError naming the target and the cause (what 'write' raised
// is raised as it is).
void writeOver(const QString &target, const std::function<bool(QIODevice &)> &write);
void writeOver(const QString &target, const QByteArray &bytes);

} // namespace SafeFile
