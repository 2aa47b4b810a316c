/*
 * Turns a host message into a VKHostMessage by its type, checking the kind of a field before
 * taking it, and splits a test's inputs into the validators' three sections.
 */
#include <Vexkit/VKHostMessage.h>

namespace {

core::Dictionary section(const core::Dictionary& inputs, const char* key, bool& valid)
{
    const core::Value* v = inputs.find(key);
    if (!v)
        return {};
    if (!v->isDictionary()) {
        // The flag is only ever lowered, so one wrong section marks the whole while the others are
        // still read.
        valid = false;
        return {};
    }
    return *v->ifDictionary();
}

}

VKHostMessage VKHostMessage::read(const std::string& type, const core::Dictionary& message)
{
    VKHostMessage m;
    if (type == "begin") {
        const core::Value* inputs = message.find("inputs");
        m.kind = Kind::Begin;
        if (inputs && inputs->isDictionary())
            m.inputs = *inputs->ifDictionary();
    } else if (type == "asset") {
        const core::Value* id = message.find("id");
        const core::Value* data = message.find("data");
        if (id && id->isInteger()) {
            // Set only after the id has proved to be an integer: an asset with id "4" stays
            // Ignored, whereas one with id 4 and no data is an Asset with empty assetData.
            m.kind = Kind::Asset;
            m.assetId = *id->ifInteger();
            if (data && data->isData())
                m.assetData = *data->ifData();
        }
    } else if (type == "cancel") {
        m.kind = Kind::Cancel;
    } else if (type == "heartbeat") {
        m.kind = Kind::Heartbeat;
    }
    return m;
}

VKHostMessage::Sections VKHostMessage::sections(const core::Dictionary& inputs)
{
    Sections s;
    s.predicates = section(inputs, "predicates", s.valid);
    s.specifications = section(inputs, "specifications", s.valid);
    s.parameters = section(inputs, "parameters", s.valid);
    return s;
}
