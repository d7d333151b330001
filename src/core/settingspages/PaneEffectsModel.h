#pragma once
// PaneEffectsModel: the editor of how one pane (agent list, chat or
// Workspace) covers the background image: its tint, the tint's opacity, the
// blur and the frosted glass. Each change shows at once as a draft of the
// store's settings and is handed to the save queue once the pane has stayed
// unchanged for 0.35 s; a newer change of the same pane replaces a pending
// one. A pending save holds only the store, weakly, and the values: it still
// goes out when the page closes, and never reaches a page that is gone.
// Made by its view, which hands it the views' services (whose scheduler
// times the saves; without one a change is shown and never saved), or by a
// test with a scheduler; main thread.

#include <chrono>
#include <memory>

#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/ServerSettings.h"
#include "settings/Palette.h"
#include "settingspages/StorePageModel.h"

namespace ostrel {

class Scheduler;
class ViewServices;

struct PaneEffectsTexts {
    QString title;
    qint64 opacity = 82;
    qint64 blur = 12;
    bool glass = false;
    bool tintSet = false;
    QColor well; // the tint, else the pane's own colour in the palette
    QString opacityText;
    QString blurText;
    bool canReset = false;
    bool operator==(const PaneEffectsTexts&) const = default;
};

class PaneEffectsModel : public ServerSettingsPage {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("settings/ViewServices.h")
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)
    Q_PROPERTY(int pane READ paneIndex WRITE setPaneIndex NOTIFY paneChanged)
    Q_PROPERTY(ostrel::Palette palette READ palette WRITE setPalette NOTIFY paneChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(int opacity READ opacity NOTIFY changed)
    Q_PROPERTY(int blur READ blur NOTIFY changed)
    Q_PROPERTY(bool glass READ glass NOTIFY changed)
    Q_PROPERTY(bool tintSet READ tintSet NOTIFY changed)
    Q_PROPERTY(QColor well READ well NOTIFY changed)
    Q_PROPERTY(QString opacityText READ opacityText NOTIFY changed)
    Q_PROPERTY(QString blurText READ blurText NOTIFY changed)
    Q_PROPERTY(bool canReset READ canReset NOTIFY changed)
    Q_PROPERTY(QString saveField READ saveField NOTIFY paneChanged)

public:
    static constexpr std::chrono::milliseconds quietPeriod{350};

    explicit PaneEffectsModel(QObject* parent = nullptr);
    PaneEffectsModel(Scheduler& scheduler, QObject* parent = nullptr);
    ~PaneEffectsModel() override;

    ViewServices* services() const { return m_services; }
    void setServices(ViewServices* services) { m_services = services; }

    static PaneEffectsTexts describe(BackgroundPane pane, const PaneEffects& effects, const Palette& palette);
    // Slider positions to whole values, halves away from zero.
    static qint64 wholeValue(double position);

    BackgroundPane pane() const { return m_pane; }
    void setPane(BackgroundPane pane);
    int paneIndex() const { return int(m_pane); }
    void setPaneIndex(int index);
    Palette palette() const { return m_palette; }
    void setPalette(const Palette& palette);

    QString title() const { return m_texts.title; }
    int opacity() const { return int(m_texts.opacity); }
    int blur() const { return int(m_texts.blur); }
    bool glass() const { return m_texts.glass; }
    bool tintSet() const { return m_texts.tintSet; }
    QColor well() const { return m_texts.well; }
    QString opacityText() const { return m_texts.opacityText; }
    QString blurText() const { return m_texts.blurText; }
    bool canReset() const { return m_texts.canReset; }
    QString saveField() const;

    // The store's value of this pane, drafts included.
    PaneEffects effects() const;
    // Shows `effects` at once and saves them after the quiet period.
    void apply(const PaneEffects& effects);

    Q_INVOKABLE void setOpacity(double position);
    Q_INVOKABLE void setBlur(double position);
    Q_INVOKABLE void setGlass(bool glass);
    Q_INVOKABLE void pickTint(const QColor& colour);
    Q_INVOKABLE void useTheme();
    Q_INVOKABLE void reset();

signals:
    void paneChanged();

protected:
    void refresh() override;

private:
    // The scheduler given, else that of the services.
    Scheduler* scheduler() const;

    ViewServices* m_services = nullptr;
    Scheduler* m_scheduler;
    BackgroundPane m_pane = BackgroundPane::agents;
    Palette m_palette;
    PaneEffectsTexts m_texts;
    // Set when a newer change replaces the pending save; shared with it.
    std::shared_ptr<bool> m_pendingCancelled;
};

} // namespace ostrel
