#pragma once
// UpdateRelaunch: brings the app up again in its new version. Once an
// update package has gone to the package installer, it looks at the
// installed program every second; when the program on disk is no longer the
// one this process started from, the installer has done its work. Then,
// when a window has a sheet open, it closes the sheets and waits for them to
// go (at most 2 seconds); then it starts the new program and quits. When the
// new program cannot be started the app keeps running.
//
// Owned by the AppUpdater; main thread only. The scheduler, close actions,
// sheet host and launcher outlive it.

#include <chrono>
#include <functional>

#include <QDateTime>
#include <QObject>
#include <QString>

namespace ostrel {

class CloseActions;
class ProgramLauncher;
class Scheduler;
class SheetHost;

class UpdateRelaunch : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds lookInterval{1};
    static constexpr std::chrono::seconds sheetsTimeout{2};

    struct Inputs {
        QString program; // the installed program, as this process was started from it
        Scheduler* scheduler = nullptr;
        const CloseActions* closeActions = nullptr; // with the sheets
        SheetHost* sheets = nullptr;
        ProgramLauncher* launcher = nullptr;
        std::function<void()> quit;
    };

    // Notes what the program on disk is now.
    explicit UpdateRelaunch(Inputs inputs, QObject* parent = nullptr);

    // Starts looking for the new program; a second call changes nothing.
    void watch();
    bool watching() const { return m_watching; }

private:
    // What tells one installed program from another.
    struct Stamp {
        bool exists = false;
        qint64 size = -1;
        QDateTime modified;
        QDateTime born;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& path);

    void look();
    void relaunch();
    void launch();

    Inputs m_inputs;
    Stamp m_started;
    bool m_watching = false;
    bool m_relaunching = false;
};

} // namespace ostrel
