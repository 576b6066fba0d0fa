// The fields of a generic message, written once for both text types.
#ifndef RZXML2_OUTSIDE_RZMESSAGESTATE_H
#define RZXML2_OUTSIDE_RZMESSAGESTATE_H

#include <map>
#include <string>
#include <tuple>

namespace rzxml_private {

template <class Text>
class RzMessageState {
public:
    RzMessageState(const Text& source, const Text& destination, const Text& reply, const Text& type)
        : source(source), destination(destination), reply(reply), type(type) {}

    bool operator==(const RzMessageState& other) const {
        return Fields() == other.Fields();
    }

    // Addressed back: to the reply address (the source when there is none),
    // from this destination, which is also where answers to the reply go;
    // type and priority are kept.
    RzMessageState Reply() const {
        RzMessageState answer(destination, reply.empty() ? source : reply, destination, type);
        answer.priority = priority;
        return answer;
    }

    Text Attribute(const Text& name) const {
        auto found = attributes.find(name);
        return found == attributes.end() ? Text() : found->second;
    }

    bool HasAttribute(const Text& name) const { return attributes.count(name) != 0; }

    void SetAttribute(const Text& name, const Text& value) { attributes[name] = value; }

    Text source;
    Text destination;
    Text reply;
    Text type;
    std::map<Text, Text> attributes;
    unsigned long priority = 0;
    std::string contents;

private:
    auto Fields() const { return std::tie(source, destination, reply, type, attributes, priority, contents); }
};

}  // namespace rzxml_private

#endif
