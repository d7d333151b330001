/*
 * Derives display values and key rules by plain computation, keeping nothing between calls.
 * composerLayout() gathers the message box's values, calling canSendDraft(), contextHelp(),
 * sessionFullness() and quoteTitle() for the parts that have rules of their own.
 * sessionSheetTexts() starts from the same sessionFullness(), so the notice and the sheet agree on
 * when a session counts as full. Missing values travel as empty optionals and come out as empty
 * texts, false flags or a more general wording.
 */
#include "composer/ComposerLayout.h"

#include <algorithm>

#include "message/MessageTexts.h"
#include "model/AgentStatusTexts.h"
#include "window/ControlLooks.h"

namespace ostrel {

SessionFullness sessionFullness(const Agent& agent)
{
    SessionFullness out;
    const std::optional<double> fill = sessionFraction(agent);
    if (!fill)
        return out;
    out.reading = true;
    out.fill = *fill;
    // The exact fraction is compared, not the written percentage: 0.799 is not yet full, however
    // it is rounded for display.
    out.full = *fill >= 0.8;
    // A fill of 0.005 is drawn as 0.02, so a barely used session still shows a sliver; `fill`
    // itself keeps the true share.
    out.arc = std::max(0.02, *fill);
    out.percent = percentText(*fill);
    return out;
}

bool canSendDraft(const QString& draft, const QList<PendingFile>& pending)
{
    // An empty list gives false, so a draft of text alone passes on to the next test.
    const bool uploading = std::any_of(pending.begin(), pending.end(), [](const PendingFile& f) { return !f.ready(); });
    if (uploading)
        return false;
    // Files may go without text, but spaces and line breaks alone are not a message.
    return !draft.trimmed().isEmpty() || !pending.isEmpty();
}

QString contextHelp(const std::optional<ContextUse>& context, const QString& separator)
{
    const QString session = QStringLiteral("Session");
    if (!context)
        return session;
    // Without a usable window there is no share to compute, so the bare token count is shown; this
    // also keeps zero out of the division below.
    if (!context->window || *context->window < 1)
        return session + separator + tokenCountText(context->used) + QStringLiteral(" tokens");
    // Both sides become doubles first, as whole-number division would drop the fraction: 84000 of
    // 200000 gives 0.42. Use beyond the window is held at 1.0.
    const double fill = std::min(double(context->used) / double(*context->window), 1.0);
    return session + separator + percentText(fill) + QStringLiteral(" of context used");
}

QString quoteTitle(const Quote& quote, const QString& agentName, const QList<Agent>& agents)
{
    QString name;
    QString what = QStringLiteral("message");
    switch (quote.role) {
    case MessageRole::user:
        return quote.excerpt ? QStringLiteral("Quoting part of your message") : QStringLiteral("Quoting your message");
    case MessageRole::agent:
        name = agentName;
        what = QStringLiteral("reply");
        break;
    case MessageRole::peer: {
        name = QStringLiteral("Another agent");
        // The general name stays when the quote carries no sender or the sender is not in the
        // list.
        if (quote.fromAgentId) {
            const auto found = std::find_if(agents.begin(), agents.end(),
                                            [&](const Agent& a) { return a.id == *quote.fromAgentId; });
            if (found != agents.end())
                name = found->name;
        }
        break;
    }
    case MessageRole::session:
        name = QStringLiteral("You");
        break;
    }
    // `what` matters only for an excerpt: a whole reply gives "Replying to Ada", a part of it
    // "Replying to part of Ada's reply".
    if (!quote.excerpt)
        return QStringLiteral("Replying to ") + name;
    return QStringLiteral("Replying to part of ") + name + QStringLiteral("'s ") + what;
}

QString unsentHeadline(const UnsentMessage& message)
{
    if (!message.error)
        return QStringLiteral("Not sent");
    return QStringLiteral("Not sent: ") + *message.error;
}

QString unsentSummary(const UnsentMessage& message)
{
    QStringList parts;
    if (message.files.size() == 1)
        parts << QStringLiteral("1 file");
    else if (message.files.size() > 1)
        parts << QString::number(message.files.size()) + QStringLiteral(" files");
    if (message.quote)
        parts << QStringLiteral("a quote");
    // With neither files nor a quote the list is empty and so is the result.
    return parts.join(QStringLiteral(" · "));
}

ReturnAction returnAction(bool shift, bool composing)
{
    // Tested before Shift, so Shift+Return during a composition is passed on too and adds no line
    // break.
    if (composing)
        return ReturnAction::passOn;
    return shift ? ReturnAction::newline : ReturnAction::send;
}

int shownLines(int lines)
{
    // An empty field reporting 0 lines still gets one; 12 lines are shown as 8.
    return std::clamp(lines, 1, 8);
}

double sendOpacity(const Palette& palette, bool canSend)
{
    return canSend ? 1.0 : ControlLooks::disabledOpacityFor(palette, palette.accentInk, palette.accent);
}

ComposerLayout composerLayout(const Agent& agent, const ComposerInputs& inputs)
{
    ComposerLayout out;
    out.placeholder = QStringLiteral("Message ") + agent.name;
    // Worked out apart from canSend because the help text needs the cause: an empty draft also
    // blocks sending, yet keeps the "Send" help.
    out.uploading =
        std::any_of(inputs.pending.begin(), inputs.pending.end(), [](const PendingFile& f) { return !f.ready(); });
    out.canSend = canSendDraft(inputs.draft, inputs.pending);
    out.sendHelp = out.uploading ? QStringLiteral("Waiting for the files to upload") : QStringLiteral("Send");
    out.showsStop = agent.busy;
    out.showsQueue = agent.busy && isCodingAgent(agent.kind);
    out.sessionHelp = contextHelp(agent.context, QStringLiteral(": "));
    out.sessionLabel = contextHelp(agent.context, QStringLiteral(", "));
    // The window's inset counts towards the 14: an inset of 10 leaves 4, and one of 20 leaves 0,
    // not -6.
    out.bottomPadding = std::max(0.0, 14 - inputs.bottomInset);
    out.chatError = inputs.chatError.value_or(QString());

    // Has to come before the notice, which reads both `full` and `percent` from it.
    out.fullness = sessionFullness(agent);
    out.showsNotice = out.fullness.full && !agent.busy && !inputs.hushed;
    if (out.showsNotice)
        out.noticeText = agent.name + QStringLiteral("’s session is ") + out.fullness.percent
            + QStringLiteral(" full. Its early details will start to slip.");

    out.hasQuote = inputs.quote.has_value();
    if (inputs.quote) {
        out.quoteTitle = quoteTitle(*inputs.quote, agent.name, inputs.agents);
        out.quotePreview = messagetexts::plainPreviewText(inputs.quote->text);
    }
    // Restoring needs a wholly empty box, so that it cannot overwrite or mix with a draft, files
    // or a quote already there.
    out.canRestore = inputs.draft.trimmed().isEmpty() && inputs.pending.isEmpty() && !inputs.quote;
    out.editHelp = out.canRestore ? QStringLiteral("Put it back in the message box")
                                  : QStringLiteral("Send or clear the message box first");
    return out;
}

SessionSheetTexts sessionSheetTexts(const Agent& agent)
{
    SessionSheetTexts out;
    const QString& name = agent.name;
    const SessionFullness fullness = sessionFullness(agent);
    out.title = name + QStringLiteral("’s session");
    if (fullness.reading)
        out.meterLabel = fullness.percent + QStringLiteral(" full");
    out.useText = contextUseText(agent);
    if (fullness.full)
        out.fullText = QStringLiteral("A session this full gets slower, and its early details start to be dropped "
                                      "to make room.");
    out.showsChoice = agent.kind != AgentKind::mcp;
    out.choiceFooter = QStringLiteral("The chat stays here. ") + name
        + QStringLiteral(" remembers it only from the new session on, and whatever is in the Workspace.");
    out.notesExplanation =
        name + QStringLiteral(" first writes down what it needs to remember, and the new session starts from those notes.");
    out.blankExplanation = QStringLiteral("The new session knows nothing of this chat. Good for a new topic.");
    // Both texts stay empty for an idle agent.
    if (agent.busy) {
        out.startHelp = name + QStringLiteral(" is working");
        out.startFooter = name + QStringLiteral(" is working.");
    }
    return out;
}

} // namespace ostrel
