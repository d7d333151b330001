#pragma once
// Small texts several settings pages make alike: counted nouns, the symbol
// of a phone or tablet by its name, and the name of the computer a server
// runs on. Main thread (they read the store and the environments).

#include <QString>

namespace ostrel {

class Environments;
class OstrelStore;

// "1 file", "0 files", "2 messages": the count, a blank and the noun, plural
// (an added s) for every count but 1.
QString countedNoun(qint64 count, const QString& noun);

// "ipad" when the name holds "ipad" in any mix of capitals, else "iphone".
QString deviceSymbol(const QString& name);

// The computer the store's server runs on, as the server names it; else the
// selected environment's name; else "that computer".
QString serverMachineName(const OstrelStore* store, const Environments* environments);

} // namespace ostrel
