#pragma once
// PageScripts: the scripts the Workspace runs in its pages, kept as script
// files in workspace/scripts and built into this library's resources. Each
// owner reads the ones it needs once and keeps the text.
//
// A script that needs values at run time is a function expression in its
// file; `call` appends the call, with every value written as a JSON literal,
// so no value is ever read as code. Any thread.

#include <QJsonArray>
#include <QString>
#include <QStringView>

namespace ostrel {

class PageScripts {
public:
    PageScripts() = delete;

    // The text of the script file `name` ("LookPoll.js"); empty when the
    // resources hold no such file.
    static QString read(QStringView name);
    // `function` (a function expression) called with `arguments`.
    static QString call(const QString& function, const QJsonArray& arguments);
    // `value` as a JSON literal.
    static QString literal(const QJsonValue& value);
};

} // namespace ostrel
