/*
 * Moves the count of running requests up and down and keeps the latest error.
 */
#include "settingspages/PageWork.h"

namespace ostrel {

void PageWork::setError(const QString& error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit changed();
}

void PageWork::begin()
{
    ++m_running;
    m_error.clear();
    emit changed();
}

void PageWork::end(std::optional<QString> failure)
{
    if (m_running > 0)
        --m_running;
    // Success leaves m_error alone, so an overlapping request's failure stays shown.
    if (failure)
        m_error = *failure;
    emit changed();
}

} // namespace ostrel
