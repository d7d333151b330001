/*
 * Reduces a quoted message to a short plain preview and finds the name to show for its author.
 */
#include "message/MessageTexts.h"

#include <QRegularExpression>

namespace ostrel::messagetexts {

QString plainPreviewText(const QString& markdown)
{
    // The lazy match ends at the nearest closing fence, so text between two code blocks survives.
    static const QRegularExpression codeBlock(QStringLiteral("```[\\s\\S]*?```"));
    static const QRegularExpression link(QStringLiteral("\\[([^\\]]*)\\]\\([^)]*\\)"));
    QString text = markdown;
    // Code blocks must go before the marks: once the backticks are removed, no fence is left to
    // find.
    text.replace(codeBlock, QStringLiteral(" [code] "));
    text.replace(link, QStringLiteral("\\1"));
    text.remove(u'*').remove(u'_').remove(u'`').remove(u'#').remove(u'>');
    return text.simplified();
}

QString quoteAuthor(const Quote& quote, const QString& agentName, const QList<Agent>& agents)
{
    switch (quote.role) {
    case MessageRole::agent:
        return agentName;
    case MessageRole::peer:
        if (quote.fromAgentId) {
            for (const Agent& a : agents) {
                if (a.id == *quote.fromAgentId)
                    return a.name;
            }
        }
        return QStringLiteral("Another agent");
    case MessageRole::user:
    case MessageRole::session:
        break;
    }
    return QStringLiteral("You");
}

} // namespace ostrel::messagetexts
