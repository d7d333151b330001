#pragma once
// UsagePageModel: the Usage limits page: whether the server may read the
// user's Cursor usage, and the footer that explains it or says that the
// server is too old to be asked. Made by its view; main thread.

#include <optional>

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "settingspages/StorePageModel.h"
#include "store/SettingsField.h"

namespace ostrel {

struct UsagePageTexts {
    bool checked = false;
    bool enabled = false;
    QString footer;
    bool footerIsMarkdown = false; // the explanation, with its inline code
    bool operator==(const UsagePageTexts&) const = default;
};

class UsagePageModel : public ServerSettingsPage {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool checked READ checked NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)
    Q_PROPERTY(bool footerIsMarkdown READ footerIsMarkdown NOTIFY changed)

public:
    explicit UsagePageModel(QObject* parent = nullptr);

    static UsagePageTexts describe(std::optional<bool> cursorUsage, const SettingsSaving& saving, bool hasWorkspace,
                                   const std::optional<QString>& serverVersion);

    bool checked() const { return m_texts.checked; }
    bool enabled() const { return m_texts.enabled; }
    QString footer() const { return m_texts.footer; }
    bool footerIsMarkdown() const { return m_texts.footerIsMarkdown; }

    Q_INVOKABLE void setCursorUsage(bool read);

protected:
    void refresh() override;

private:
    UsagePageTexts m_texts;
};

} // namespace ostrel
