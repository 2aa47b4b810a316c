/*
 * Holds a test's outcome behind one mutex, with the data kept as values, as wire bytes, or as both
 * once the bytes have been decoded. The setter that ran last decides the form: wire() sends
 * m_encodedData when it is not empty, and m_dataDecoded tells whether m_data can be read yet.
 * encoded() and wire() give the same content, which decode() turns back into a result.
 */
#include <Vexkit/VKResult.h>

#include <Core/WireWriter.h>
#include <cstdint>

std::optional<int64_t> VKResult::statusCode() const
{
    std::lock_guard lock(m_mutex);
    return m_statusCode;
}

void VKResult::setStatusCode(std::optional<int64_t> code)
{
    std::lock_guard lock(m_mutex);
    m_statusCode = code;
}

core::Dictionary VKResult::data() const
{
    std::lock_guard lock(m_mutex);
    return dataLocked();
}

// The reference is good only while the lock is held, since a setter replaces m_data. Decoding
// keeps the bytes, so wire() can still pass them on.
const core::Dictionary& VKResult::dataLocked() const
{
    if (!m_dataDecoded) {
        // Written by this process: it decodes, whatever its size.
        core::ErrorPtr error;
        core::Value value = m_encodedData.decode(&error, core::DecodeLimits{.maxBytes = SIZE_MAX});
        m_data = value.ifDictionary() ? *value.ifDictionary() : core::Dictionary();
        m_dataDecoded = true;
    }
    return m_data;
}

void VKResult::setData(core::Dictionary data)
{
    std::lock_guard lock(m_mutex);
    m_data = std::move(data);
    m_encodedData = {};
    m_dataDecoded = true;
}

void VKResult::setEncodedData(core::WireBytes data)
{
    std::lock_guard lock(m_mutex);
    m_encodedData = std::move(data);
    m_data = {};
    m_dataDecoded = false;
}

std::vector<std::string> VKResult::files() const
{
    std::lock_guard lock(m_mutex);
    return m_files;
}

void VKResult::setFiles(std::vector<std::string> files)
{
    std::lock_guard lock(m_mutex);
    m_files = std::move(files);
}

core::Value VKResult::encoded() const
{
    std::lock_guard lock(m_mutex);
    core::MutableArray files;
    for (const auto& f : m_files)
        files.append(f);
    return core::Dictionary{
        {"statusCode", m_statusCode ? core::Value(*m_statusCode) : core::Value::null()},
        {"data", dataLocked()},
        {"files", files.build()},
    };
}

core::WireBytes VKResult::wire() const
{
    std::lock_guard lock(m_mutex);
    core::WireWriter out;
    // The count and the keys must stay in step with encoded(): a new field goes into both, and the
    // 3 becomes 4.
    out.dictionaryHead(3);
    out.key("statusCode");
    if (m_statusCode)
        out.integer(*m_statusCode);
    else
        out.null();
    out.key("data");
    if (!m_encodedData.empty())
        out.append(m_encodedData);
    else
        out.value(m_data);
    out.key("files");
    out.arrayHead(m_files.size());
    for (const auto& f : m_files)
        out.string(f);
    return out.finish();
}

std::shared_ptr<VKResult> VKResult::decode(const core::Value& value)
{
    const core::Dictionary* d = value.ifDictionary();
    if (!d)
        return nullptr;
    const core::Value* status = d->find("statusCode");
    const core::Value* data = d->find("data");
    const core::Value* files = d->find("files");
    if (!status || !(status->isNull() || status->isInteger()) || !data || !data->isDictionary() || !files ||
        !files->isArray())
        return nullptr;
    // No other thread can see the result until it is returned, so its fields are filled without
    // the lock.
    auto result = create();
    if (status->isInteger())
        result->m_statusCode = *status->ifInteger();
    result->m_data = *data->ifDictionary();
    for (const auto& f : *files->ifArray()) {
        if (!f.isString())
            return nullptr;
        result->m_files.push_back(*f.ifString());
    }
    return result;
}

std::string VKResult::description() const
{
    // Each getter locks for itself; std::mutex is not recursive, so holding it here would
    // deadlock.
    auto code = statusCode();
    return "<VKResult status " + (code ? std::to_string(*code) : std::string("none")) + ", data " +
           data().description() + ", " + std::to_string(files().size()) + " files>";
}
