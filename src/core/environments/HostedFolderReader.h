#pragma once
// HostedFolderReader: one store's answer to "where is the Workspace folder on
// this computer?", kept for the moment it was fetched for and handed out only
// while that moment still holds (same address, still ready, same connection,
// same visit of the environment).
//
// One per store, made and owned by the environments before the store, which
// reaches it as its HostedFolderSource; `setMoments` then binds it to the
// store's moments. Main thread only. The lookup (`ask`) is absent outside a
// normal launch; without it the reader never finds a folder. Overlapping
// refreshes are not prevented: the last to finish under an unchanged moment
// decides the answer.

#include <functional>
#include <optional>

#include <QObject>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include "environments/HostedFolder.h"
#include "model/EnvironmentMoment.h"
#include "store/StoreServices.h"

namespace ostrel {

class BrokerLink;

class HostedFolderReader : public QObject, public HostedFolderSource {
    Q_OBJECT

public:
    // The lookup: a folder, or none when it failed in any way.
    using Ask = std::function<QCoro::Task<std::optional<HostedFolder>>()>;
    // Opens the file manager at a folder.
    using Show = std::function<void(const QUrl&)>;

    struct Answer {
        EnvironmentMoment context;
        HostedFolder folder;
        bool operator==(const Answer&) const = default;
    };

    HostedFolderReader(Ask ask, Show show, QObject* parent = nullptr);

    // The store's moment source, called before and after every lookup.
    void setMoments(std::function<EnvironmentMoment()> moments) { m_moments = std::move(moments); }
    bool canAsk() const { return bool(m_ask); }

    const std::optional<Answer>& answer() const { return m_answer; }
    // The kept folder when it was fetched for exactly this moment, the moment
    // is ready and selected, and the folder matches the moment's address.
    std::optional<HostedFolder> currentAnswer(const EnvironmentMoment& moment) const;

    // Looks up again for the present moment and returns the current answer.
    // Never fails: a failed lookup clears the answer; a lookup whose moment
    // moved on meanwhile changes nothing.
    QCoro::Task<std::optional<HostedFolder>> refreshNow();

    // Opens the file manager at `folder`, which the caller showed for
    // `moment`, only when a fresh lookup still names exactly that folder for
    // that moment. The failure's sentence otherwise; nothing is opened then.
    QCoro::Task<std::optional<QString>> reveal(HostedFolder folder, EnvironmentMoment moment);
    static QString unsureText();

    // HostedFolderSource
    void forgetAnswer() override;
    bool hasAnswerFor(const EnvironmentMoment& moment) const override;
    void refresh() override;

    // The lookup through the broker: the admin operation "workspace.location".
    static Ask askThroughBroker(BrokerLink& broker);

signals:
    void answerChanged();

private:
    EnvironmentMoment captureMoment() const;
    void setAnswer(std::optional<Answer> answer);

    Ask m_ask;
    Show m_show;
    std::function<EnvironmentMoment()> m_moments;
    std::optional<Answer> m_answer;
};

} // namespace ostrel
