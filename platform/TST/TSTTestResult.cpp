/*
 * Keeps the outcome of one test behind a single mutex, so that one thread can fill it while
 * another reads it. Getters return by value under the lock, so no reference to a guarded member
 * gets out. Each call locks on its own, so a reader who needs status, data and files that belong
 * together must wait until the writer has set them all.
 */
#include <TST/TSTTestResult.h>

#include <Core/Format.h>

std::shared_ptr<TSTTestResult> TSTTestResult::create(core::Value testId)
{
    return std::make_shared<TSTTestResult>(std::move(testId));
}

core::Value TSTTestResult::testId() const
{
    std::lock_guard lock(m_mutex);
    return m_testId;
}

core::Value TSTTestResult::statusCode() const
{
    std::lock_guard lock(m_mutex);
    return m_statusCode;
}

void TSTTestResult::setStatusCode(core::Value statusCode)
{
    std::lock_guard lock(m_mutex);
    m_statusCode = std::move(statusCode);
}

double TSTTestResult::testDuration() const
{
    std::lock_guard lock(m_mutex);
    return m_testDuration;
}

void TSTTestResult::setTestDuration(double seconds)
{
    std::lock_guard lock(m_mutex);
    m_testDuration = seconds;
}

core::Dictionary TSTTestResult::data() const
{
    std::lock_guard lock(m_mutex);
    return m_data;
}

void TSTTestResult::setData(core::Dictionary data)
{
    std::lock_guard lock(m_mutex);
    m_data = std::move(data);
}

core::Array TSTTestResult::files() const
{
    std::lock_guard lock(m_mutex);
    return m_files;
}

void TSTTestResult::setFiles(core::Array files)
{
    std::lock_guard lock(m_mutex);
    m_files = std::move(files);
}

std::string TSTTestResult::description() const
{
    // Reads the members directly, since calling the getters here would lock the non-recursive
    // mutex twice.
    std::lock_guard lock(m_mutex);
    return core::format("<TSTTestResult test %@ status %@ duration %.3f>", m_testId, m_statusCode, m_testDuration);
}
