#pragma once
// The app's preferences, fresh for each test function: kept in a folder of
// the test's own, made anew in `init` and emptied in `cleanup`.

#include <memory>

#include <QFile>
#include <QTemporaryDir>

#include "settings/Defaults.h"

namespace ostrel::test {

class FreshDefaults {
public:
    void renew()
    {
        m_defaults = std::make_unique<Defaults>(QString::fromLatin1(Defaults::appDomain), QStringList{}, m_dir.path());
    }
    void clear()
    {
        if (m_defaults)
            QFile::remove(m_defaults->filePath());
    }
    Defaults& operator*() const { return *m_defaults; }
    Defaults* operator->() const { return m_defaults.get(); }
    Defaults* get() const { return m_defaults.get(); }
    // Where they are kept, for a second reader of the same file.
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;
};

} // namespace ostrel::test
