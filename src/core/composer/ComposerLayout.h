#pragma once
// What the message box under a chat shows, decided from the agent and the
// store's per-agent values: which buttons appear and whether they work, the
// help texts, the error line, the session-full notice, the quote chip's
// title, and how the keys of the message field act. Also the rules of the
// session ring, the session sheet and the unsent rows.
//
// Pure functions of their arguments, any thread; ComposerState feeds them
// from the store and the window's AppUI.

#include <optional>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/Agent.h"
#include "model/Message.h"
#include "settings/Palette.h"
#include "store/PendingFile.h"
#include "store/UnsentMessage.h"

namespace ostrel {

// How full an agent's session is, as the ring, the sheet's meter and the
// session-full notice draw it.
struct SessionFullness {
    Q_GADGET
    QML_VALUE_TYPE(sessionFullness)
    Q_PROPERTY(bool reading MEMBER reading)
    Q_PROPERTY(double fill MEMBER fill)
    Q_PROPERTY(bool full MEMBER full)
    Q_PROPERTY(double arc MEMBER arc)
    Q_PROPERTY(QString percent MEMBER percent)

public:
    bool reading = false; // a reading with a window above 0
    double fill = 0;      // used ÷ window, at most 1; 0 without a reading
    bool full = false;    // fill of 0.8 or more
    double arc = 0;       // the drawn share: at least 0.02 with a reading
    QString percent;      // "80%"; empty without a reading

    bool operator==(const SessionFullness&) const = default;
};

SessionFullness sessionFullness(const Agent& agent);

// What the composer reads besides the agent.
struct ComposerInputs {
    QString draft;
    QList<PendingFile> pending;
    std::optional<Quote> quote;
    std::optional<QString> chatError;
    bool hushed = false;    // the user dismissed the session-full notice
    double bottomInset = 0; // what the window keeps free under the pane
    QList<Agent> agents;    // for the names of quoted agents
};

struct ComposerLayout {
    Q_GADGET
    QML_VALUE_TYPE(composerLayout)
    Q_PROPERTY(QString placeholder MEMBER placeholder)
    Q_PROPERTY(bool uploading MEMBER uploading)
    Q_PROPERTY(bool canSend MEMBER canSend)
    Q_PROPERTY(QString sendHelp MEMBER sendHelp)
    Q_PROPERTY(bool showsStop MEMBER showsStop)
    Q_PROPERTY(bool showsQueue MEMBER showsQueue)
    Q_PROPERTY(QString sessionHelp MEMBER sessionHelp)
    Q_PROPERTY(QString sessionLabel MEMBER sessionLabel)
    Q_PROPERTY(double bottomPadding MEMBER bottomPadding)
    Q_PROPERTY(QString chatError MEMBER chatError)
    Q_PROPERTY(bool showsNotice MEMBER showsNotice)
    Q_PROPERTY(QString noticeText MEMBER noticeText)
    Q_PROPERTY(ostrel::SessionFullness fullness MEMBER fullness)
    Q_PROPERTY(bool hasQuote MEMBER hasQuote)
    Q_PROPERTY(QString quoteTitle MEMBER quoteTitle)
    Q_PROPERTY(QString quotePreview MEMBER quotePreview)
    Q_PROPERTY(bool canRestore MEMBER canRestore)
    Q_PROPERTY(QString editHelp MEMBER editHelp)

public:
    QString placeholder;
    bool uploading = false;
    bool canSend = false;
    QString sendHelp;
    bool showsStop = false;
    bool showsQueue = false;
    QString sessionHelp;  // "Session: 42% of context used"
    QString sessionLabel; // the same for assistive technology, with ", "
    double bottomPadding = 14;
    QString chatError; // empty: no error line
    bool showsNotice = false;
    QString noticeText;
    SessionFullness fullness;
    bool hasQuote = false;
    QString quoteTitle;
    QString quotePreview;
    bool canRestore = false; // the unsent rows' Edit
    QString editHelp;

    bool operator==(const ComposerLayout&) const = default;
};

ComposerLayout composerLayout(const Agent& agent, const ComposerInputs& inputs);

// The send button's opacity: faded while there is nothing to send, as far
// as its arrow still reads on its accent fill.
double sendOpacity(const Palette& palette, bool canSend);
// Something to send, and no file still uploading.
bool canSendDraft(const QString& draft, const QList<PendingFile>& pending);
// "Session", "Session: 1.2M tokens" or "Session: 42% of context used".
QString contextHelp(const std::optional<ContextUse>& context, const QString& separator);
// The quote chip's title.
QString quoteTitle(const Quote& quote, const QString& agentName, const QList<Agent>& agents);

// An unsent row's first line and the line under its text ("2 files · a quote").
QString unsentHeadline(const UnsentMessage& message);
QString unsentSummary(const UnsentMessage& message);

// What Return does in the message field. An open composition of an input
// method always gets the key.
enum class ReturnAction { send, newline, passOn };
ReturnAction returnAction(bool shift, bool composing);

// Lines the message field shows for text of `lines` lines: 1 to 8, scrolling
// beyond.
int shownLines(int lines);

// The session sheet's texts for the agent.
struct SessionSheetTexts {
    Q_GADGET
    QML_VALUE_TYPE(sessionSheetTexts)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString meterLabel MEMBER meterLabel)
    Q_PROPERTY(QString useText MEMBER useText)
    Q_PROPERTY(QString fullText MEMBER fullText)
    Q_PROPERTY(bool showsChoice MEMBER showsChoice)
    Q_PROPERTY(QString choiceFooter MEMBER choiceFooter)
    Q_PROPERTY(QString notesExplanation MEMBER notesExplanation)
    Q_PROPERTY(QString blankExplanation MEMBER blankExplanation)
    Q_PROPERTY(QString startHelp MEMBER startHelp)
    Q_PROPERTY(QString startFooter MEMBER startFooter)

public:
    QString title;       // "Ada’s session"
    QString meterLabel;  // "80% full"; empty without a reading
    QString useText;     // the sentence under the meter
    QString fullText;    // only when full
    bool showsChoice = true; // new sessions exist for every kind but mcp
    QString choiceFooter;
    QString notesExplanation;
    QString blankExplanation;
    QString startHelp;   // only while the agent works
    QString startFooter; // likewise

    bool operator==(const SessionSheetTexts&) const = default;
};

SessionSheetTexts sessionSheetTexts(const Agent& agent);

} // namespace ostrel
