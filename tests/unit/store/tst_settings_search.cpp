// The settings sheet's tab list: the search of its field and the headed
// sections the list falls into.

#include <QTest>

#include "settings/SettingsSearch.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// Joins the titles in list order with bare commas, so a comparison checks the order as well as the
// choice. An empty list gives an empty string.
QString names(const QList<SettingsTab>& tabs)
{
    QStringList out;
    for (SettingsTab tab : tabs)
        out.append(SettingsTabs::title(tab));
    return out.join(u',');
}

// Writes each section as group:titles with a space between sections, and "-" where a section has
// no group.
QString names(const QList<SettingsTabSection>& sections)
{
    QStringList out;
    for (const SettingsTabSection& s : sections)
        out.append((s.group ? SettingsTabs::rawValue(*s.group) : QStringLiteral("-")) + u':' + names(s.tabs));
    return out.join(u' ');
}

} // namespace

class TestSettingsSearch : public QObject {
    Q_OBJECT

private slots:
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("found");

        // Taken from the list itself, so the two blank queries expect every tab in its usual
        // order.
        const QString all = names(SettingsTabs::all());
        QTest::newRow("empty") << "" << all;
        QTest::newRow("only spaces and line breaks") << " \n\t " << all;
        QTest::newRow("capitals, inside a keyword") << "API" << "Secrets";
        QTest::newRow("two words, each anywhere") << "this mac" << "General,Server";
        // Swapped words with a double space between them must find the same tabs as the row above.
        QTest::newRow("word order does not matter") << "mac  this" << "General,Server";
        QTest::newRow("shared keyword, list order") << "pair" << "Environments,Devices";
        QTest::newRow("a title in lower case") << "apple health" << "Apple Health";
        QTest::newRow("part of a longer word") << "key" << "Shortcuts,Secrets";
        // "key" alone finds two tabs, so the empty result shows that every word has to match.
        QTest::newRow("one word that matches nothing") << "key zebra" << "";
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QString, found);
        QCOMPARE(names(SettingsTabs::search(query)), found);
    }

    void sections_data()
    {
        QTest::addColumn<QList<SettingsTab>>("tabs");
        QTest::addColumn<QString>("sections");

        // The expected text is spelled out, so a tab added, renamed or moved has to be changed
        // here too.
        QTest::newRow("every tab") << SettingsTabs::all()
                                   << "-:General,Appearance,Notifications,Shortcuts "
                                      "Data:Secrets,Apple Health,Usage limits,Storage "
                                      "System:Environments,Server,Devices,Updates";
        // Sections are runs of neighbouring tabs. Storage and Secrets share a group, but General
        // stands between them, so Data appears twice and the given order is kept.
        QTest::newRow("a group that comes back starts again")
            << QList<SettingsTab>{SettingsTab::storage, SettingsTab::general, SettingsTab::secrets}
            << "Data:Storage -:General Data:Secrets";
        QTest::newRow("nothing") << QList<SettingsTab>{} << "";
    }

    void sections()
    {
        QFETCH(QList<SettingsTab>, tabs);
        QFETCH(QString, sections);
        QCOMPARE(names(SettingsTabs::groupIntoSections(tabs)), sections);
    }

    // The match is case-sensitive: "Data" gives a group, while "data" and the empty text give no
    // value instead of a default group.
    void groupsFromTheirExactText()
    {
        QCOMPARE(SettingsTabs::groupFromRawValue("Data"), std::optional(SettingsTabGroup::data));
        QCOMPARE(SettingsTabs::groupFromRawValue("System"), std::optional(SettingsTabGroup::system));
        QCOMPARE(SettingsTabs::groupFromRawValue("data"), std::nullopt);
        QCOMPARE(SettingsTabs::groupFromRawValue(""), std::nullopt);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestSettingsSearch)
#include "tst_settings_search.moc"
