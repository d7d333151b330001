#pragma once
// SecretsPageModel: the Secrets page: the named secrets the server keeps for
// its agents (names and where they came from, never a value), the form that
// adds one, and removal after a question. The list is read when the page is
// shown and again whenever the store's address changes, and after every add
// or removal; the page never edits it itself.
//
// The value typed in the form lives only here: it is never logged, never put
// in an error text or a preference, and it is wiped by a successful save, by
// Cancel and when the page goes (the page is made afresh for each
// environment). Made by the page; main thread.

#include <optional>

#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "api/Replies.h"
#include "model/SecretInfo.h"
#include "settingspages/StorePageModel.h"

namespace ostrel {

class SecretsPageModel : public StorePageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool showsEmptyText READ showsEmptyText NOTIFY changed)
    Q_PROPERTY(bool adding READ adding NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(bool showsNameHint READ showsNameHint NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyTextValue CONSTANT)
    Q_PROPERTY(QString nameHint READ nameHintValue CONSTANT)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)
    Q_PROPERTY(bool removing READ removing NOTIFY changed)
    Q_PROPERTY(QString removeTitle READ removeTitle NOTIFY changed)

public:
    static inline const QString emptyText = QStringLiteral(
        "None yet. When an agent needs an API key or password, it asks for it in the chat and it is saved here. So "
        "is a sensitive value one agent hands to another.");
    static inline const QString nameHint
        = QStringLiteral("A capital letter first, then capitals, digits or _ (2 to 64 in all).");

    explicit SecretsPageModel(QObject* parent = nullptr);
    ~SecretsPageModel() override;

    // The hint shows for a name typed that is not a valid one.
    static bool showsNameHint(const QString& name);

    static QString emptyTextValue() { return emptyText; }
    static QString nameHintValue() { return nameHint; }
    bool enabled() const;
    bool loading() const { return !m_secrets && error().isEmpty(); }
    const std::optional<QList<SecretInfo>>& secrets() const { return m_secrets; }
    QVariantList rows() const;
    bool showsEmptyText() const { return m_secrets && m_secrets->isEmpty() && !m_adding; }
    bool adding() const { return m_adding; }
    QString name() const { return m_name; }
    // Keeps the name normalised.
    void setName(const QString& typed);
    QString value() const { return m_value; }
    void setValue(const QString& value);
    bool showsNameHint() const { return showsNameHint(m_name); }
    bool saveEnabled() const { return !busy() && !m_name.isEmpty() && !m_value.isEmpty(); }
    bool removing() const { return m_removing.has_value(); }
    QString removeTitle() const;

    Q_INVOKABLE void load();
    Q_INVOKABLE void startAdding();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void save();
    Q_INVOKABLE void askToRemove(const QString& name);
    Q_INVOKABLE void confirmRemove();
    Q_INVOKABLE void dismissRemove();

protected:
    Connections followStore(OstrelStore& store) override;
    void storeReplaced() override { load(); }

private:
    static QCoro::Task<> runLoad(QPointer<SecretsPageModel> self, ApiTask<QList<SecretInfo>> read, int generation);
    // The operation, then (when it succeeded) the list read again.
    void perform(ApiTask<Ignored> operation, bool saving);
    void reload();
    void wipeValue();

    std::optional<QList<SecretInfo>> m_secrets;
    bool m_adding = false;
    QString m_name;
    QString m_value;
    std::optional<QString> m_removing;
    int m_loads = 0;
};

} // namespace ostrel
