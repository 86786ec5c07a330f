#pragma once
// Reading configuration records from property lists and writing them as XML property lists.
//
// Reading succeeds as a whole or fails as a whole with a message naming the key path, e.g.
// `levels[2].settings: missing required key "scaleMode"`; absent optional keys stay absent, keys
// that are not field names are ignored, and nothing throws. Available for every coded record and
// for the bare lists `std::vector<GenericObject>` (the object list) and `std::vector<LoadedConfig>`
// (an application defaults file).

#include <string>
#include <string_view>

#include "platform/plist/plist.h"

namespace trovalinth {

// From property-list bytes (XML or binary) whose root has T's form.
template <class T> platform::plist::Result<T> decodeRecord(std::string_view bytes);
// From property-list bytes handed over a piece at a time (`size`: their whole size as known before);
// an XML list is never held whole.
template <class T> platform::plist::Result<T> decodeRecord(const platform::plist::Pieces& next, size_t size);
// From a node of a parsed document.
template <class T> platform::plist::Result<T> decodeRecord(platform::plist::Node node);

// T as an XML property list, written straight from its fields; or why it cannot be one: a text that
// XML cannot carry (U+0000 and the other control characters but tab, line feed and carriage return,
// or bytes that are not UTF-8), with its key path, e.g. `levels[0].obstacles[3].name: the text holds
// U+0000, which an XML property list cannot hold`. Anything that saves a file uses this.
template <class T> platform::plist::Result<platform::plist::Bytes> encodeRecordXML(const T& value);
// The same bytes (usable as a std::string_view or std::string), empty when the record cannot be
// written; and the record as a value to place inside a larger one.
template <class T> platform::plist::Bytes encodeRecord(const T& value);
template <class T> platform::plist::Value encodeValue(const T& value);

} // namespace trovalinth
