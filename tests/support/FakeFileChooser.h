#pragma once
// A desktop file chooser that tests script: every request is kept, and each
// is answered at once with `next`.

#include <QList>

#include "platform/FileChooser.h"

namespace ostrel::test {

class FakeFileChooser : public FileChooser {
public:
    FileChooserResult next;
    QList<FileChooserRequest> requests;

    QCoro::Task<FileChooserResult> choose(FileChooserRequest request) override
    {
        requests.append(request);
        // g++ 12 moves out of a member named in co_return.
        FileChooserResult answer = next;
        co_return answer;
    }
};

} // namespace ostrel::test
