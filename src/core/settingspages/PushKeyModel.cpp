/*
 * Takes a push key from a chosen file to the server, and removes the one the server holds. A file
 * comes in through choose() or straight through takeFile(), is checked by readKeyFile() and then
 * waits in m_key until save() sends it with the two trimmed IDs. Removal needs askToRemove()
 * before confirmRemove(). Saving and removing both run through work(), which also carries the
 * error text, and neither starts while busy() holds.
 */
#include "settingspages/PushKeyModel.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include "platform/FileChooser.h"
#include "settings/ViewServices.h"
#include "store/ServerDataOperations.h"
#include "store/StoreServer.h"

namespace ostrel {

namespace {

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    // isSpace() counts these characters as space too, so isBlank() has to exclude them by name.
    return u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isBlank(QChar c)
{
    return c.isSpace() && !isLineBreak(c);
}

// Reads up to `limit` bytes of an open file; none when reading fails.
std::optional<QByteArray> readUpTo(int fd, qsizetype limit)
{
    QByteArray bytes(limit, Qt::Uninitialized);
    qsizetype got = 0;
    // One read may return fewer bytes than asked for, so the loop goes on until the limit or the
    // end of the file.
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(limit - got));
        // A signal interrupted the call before it read anything; it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Part of a key may already be in the buffer, so it is overwritten before being
            // dropped.
            bytes.fill('\0');
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += qsizetype(n);
    }
    // The size must equal the bytes read, because the caller judges the file's length by it.
    bytes.truncate(got);
    return bytes;
}

} // namespace

PushKeyModel::PushKeyModel(QObject* parent) : StorePageModel(parent) {}

PushKeyModel::~PushKeyModel()
{
    wipeKey();
}

KeyFileRead PushKeyModel::readKeyFile(const QString& path)
{
    // Without waiting on a pipe or a device that has no writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    struct stat info {};
    std::optional<QByteArray> bytes;
    // The type is asked of the open descriptor, not the path, so it describes the very file that
    // is read. The one byte beyond the maximum reveals an oversized file: 9,999 bytes pass the
    // size test below, while any longer file yields 10,000 and fails.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        bytes = readUpTo(fd, kMaxKeyFileBytes + 1);
    ::close(fd);
    if (!bytes)
        return {};
    KeyFileRead out;
    if (bytes->size() <= kMaxKeyFileBytes) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(*bytes);
        // hasError() tells something only once the text has been decoded, so the conversion comes
        // first. Refused text is overwritten before it is released.
        if (!utf8.hasError() && text.contains(QLatin1String("PRIVATE KEY")))
            out.text = std::move(text);
        else
            text.fill(QChar(u'\0'));
    }
    // The decoded text is a separate copy, so the raw bytes are overwritten whether or not the
    // file was accepted.
    bytes->fill('\0');
    return out;
}

std::optional<QString> PushKeyModel::keyIdFromFileName(const QString& fileName)
{
    // "AuthKey_AB12CD34EF.p8" gives "AB12CD34EF", and "AuthKey_AB12.p8" gives nothing. The pattern
    // has no end anchor, so of a longer run the first ten characters are taken.
    static const QRegularExpression pattern(QStringLiteral("AuthKey_([A-Z0-9]{10})"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString PushKeyModel::trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Both loops stop where start meets end, so text of blanks alone gives an empty string. A line
    // break also stops them: "\tAB12 \n" becomes "AB12 \n".
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

Connections PushKeyModel::followStore(OstrelStore& store)
{
    return redrawOn(store, &StoreServer::pushChanged);
}

bool PushKeyModel::hasKey() const
{
    return store() && store()->server()->push() && store()->server()->push()->key.has_value();
}

QString PushKeyModel::shownKeyId() const
{
    return hasKey() ? store()->server()->push()->key->keyId : QString();
}

QString PushKeyModel::shownTeamId() const
{
    return hasKey() ? store()->server()->push()->key->teamId : QString();
}

void PushKeyModel::setKeyID(const QString& text)
{
    if (text == m_keyID)
        return;
    m_keyID = text;
    emit changed();
}

void PushKeyModel::setTeamID(const QString& text)
{
    if (text == m_teamID)
        return;
    m_teamID = text;
    emit changed();
}

QString PushKeyModel::chooserLabel() const
{
    return m_key ? m_fileName : QStringLiteral("Choose AuthKey_….p8…");
}

bool PushKeyModel::saveEnabled() const
{
    // Tests the trimmed IDs, the same form save() sends, so an ID of spaces alone does not enable
    // it. A missing store is not tested here; save() reports that as an error.
    return !busy() && m_key && !trimBlanks(m_keyID).isEmpty() && !trimBlanks(m_teamID).isEmpty();
}

void PushKeyModel::choose()
{
    FileChooser* chooser = m_services ? m_services->fileChooser() : nullptr;
    if (!chooser) {
        emit ownChooserNeeded();
        return;
    }
    runChooser(QPointer(this), chooser);
}

QCoro::Task<> PushKeyModel::runChooser(QPointer<PushKeyModel> self, FileChooser* chooser)
{
    FileChooserRequest request;
    request.title = QStringLiteral("Choose the APNs Key");
    const FileChooserResult result = co_await chooser->choose(std::move(request));
    // The section may have closed while the chooser was open. The coroutine is static and holds
    // the model weakly, so this check must precede any use of it.
    if (!self)
        co_return;
    switch (result.outcome) {
    case FileChooserResult::Outcome::chosen:
        if (!result.files.isEmpty())
            self->takeFile(result.files.first());
        break;
    case FileChooserResult::Outcome::cancelled:
        break;
    case FileChooserResult::Outcome::unavailable:
        emit self->ownChooserNeeded();
        break;
    case FileChooserResult::Outcome::failed:
        self->chooserFailed(FileChooser::failedText);
        break;
    }
}

void PushKeyModel::takeFile(const QUrl& file)
{
    KeyFileRead read;
    // A URL that is not a local file leaves the result empty and is refused like an unsuitable
    // file.
    if (file.isLocalFile())
        read = readKeyFile(file.toLocalFile());
    if (!read.text) {
        // A key accepted before stays, with its name and Key ID.
        work().setError(refusedText);
        return;
    }
    // Must come before the new values are set, because it clears the file name along with the old
    // key.
    wipeKey();
    m_key = std::move(read.text);
    m_fileName = QFileInfo(file.toLocalFile()).fileName();
    // A name without an ID leaves whatever the user has typed in the field.
    if (std::optional<QString> id = keyIdFromFileName(m_fileName))
        m_keyID = *id;
    work().setError({});
    emit changed();
}

void PushKeyModel::chooserFailed(const QString& reason)
{
    work().setError(reason);
}

void PushKeyModel::save()
{
    if (!saveEnabled())
        return;
    if (!store()) {
        work().setError(OstrelError::notConnected().message);
        return;
    }
    work().run(store()->serverData()->savePushKey(trimBlanks(m_keyID), trimBlanks(m_teamID), *m_key),
               [this](Ignored) {
                   // The key goes only once the save has succeeded, so after a failure it can be
                   // sent again without choosing the file anew.
                   wipeKey();
                   emit changed();
               });
}

void PushKeyModel::askToRemove()
{
    if (m_confirming || busy())
        return;
    m_confirming = true;
    emit changed();
}

void PushKeyModel::dismissRemove()
{
    if (!m_confirming)
        return;
    m_confirming = false;
    emit changed();
}

void PushKeyModel::confirmRemove()
{
    // Remembered first, because dismissRemove() clears the flag. The question closes even when a
    // running operation then prevents the removal.
    const bool asked = m_confirming;
    dismissRemove();
    if (!asked || busy())
        return;
    if (!store()) {
        work().setError(OstrelError::notConnected().message);
        return;
    }
    work().run(store()->serverData()->deletePushKey(), [](Ignored) {});
}

void PushKeyModel::wipeKey()
{
    if (m_key) {
        // Filling a shared string would first make a private copy and blank only that, so the
        // overwrite is done just where this is the sole holder.
        if (m_key->isDetached())
            m_key->fill(QChar(u'\0'));
        m_key.reset();
    }
    m_fileName.clear();
}

} // namespace ostrel
