#pragma once
// FileChooser: asks the desktop's own file chooser for files to open or for
// the file to save to. Where no desktop chooser answers, the caller shows its
// own dialog instead.
//
// The app's services hold the desktop's own; tests hold a fake. Main thread. A
// request's result comes once, after the user has chosen or closed the
// chooser; callers hold nothing the chooser could outlive.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace ostrel {

struct FileChooserRequest {
    enum class Mode { open, save };
    Mode mode = Mode::open;
    QString title;
    // Open: several files at once.
    bool multiple = false;
    // Where the chooser starts; empty for the chooser's own choice.
    QUrl folder;
    // Save: the name the chooser suggests.
    QString suggestedName;
    // Offered files, by name and MIME types; no types: every file.
    QString filterName;
    QStringList mimeTypes;
};

struct FileChooserResult {
    enum class Outcome {
        chosen,
        cancelled,
        // No desktop chooser answers: the caller's own dialog stands in.
        unavailable,
        // The desktop chooser answered but could not let the user choose.
        failed,
    };
    Outcome outcome = Outcome::unavailable;
    QList<QUrl> files;
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual QCoro::Task<FileChooserResult> choose(FileChooserRequest request) = 0;

    // What the user is told when no chooser can be shown.
    static inline const QString failedText = QStringLiteral("Ostrel could not open the file chooser.");
};

} // namespace ostrel
