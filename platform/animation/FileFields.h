/*
 * Shared checks for turning parsed JSON into values, used by deriving a reader from them. Each
 * check takes the value and its place in the file as text, and every refusal ends in fail(), which
 * throws, so code after a check can rely on it. The file name must be set before open(), which
 * both reads that file and names it in messages.
 */
#pragma once

// Reading the animation files field by field, each refusal naming the file and the field.
// Internal to the animation readers.

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/animation/AnimationFiles.h"
#include "platform/core/Printable.h"
#include "platform/math/Vec3.h"
#include "platform/scene/JsonFile.h"

namespace lh::animfile {

using nlohmann::json;

struct Fields {
    std::string file;

    // An empty field means the document as a whole, and its part of the message is left out.
    // Otherwise the text reads like "hero.controller.json: layers[0].name: missing".
    [[noreturn]] void fail(const std::string& field, const std::string& problem) const {
        throw AnimationFileError(printable(file) + ": " + (field.empty() ? "" : field + ": ") +
                                 problem);
    }
    void expect(const json& v, bool ok, const std::string& field, const char* what) const {
        if (!ok) fail(field, std::string("expected ") + what + ", got " + jsonKindName(v));
    }
    // The document, read within the scene limits, with its "format": 1.
    json open() const {
        json doc;
        std::string error;
        if (!readJsonFile(file, doc, error)) fail("", error);
        expect(doc, doc.is_object(), "", "an object");
        if (!doc.contains("format")) fail("format", "missing (expected 1)");
        const json& f = doc["format"];
        // The type test comes first so that get() sees only integers. A format written as 1.0 is
        // refused, being a floating-point number.
        if (!f.is_number_integer() || f.get<int64_t>() != 1)
            fail("format", "expected 1, got " + printable(f.dump()));
        return doc;
    }
    // Refuses members other than `known` (a misspelt field would silently do nothing).
    void only(const json& obj, const std::string& at,
              std::initializer_list<std::string_view> known) const {
        for (auto& [k, v] : obj.items()) {
            bool ok = false;
            for (std::string_view n : known)
                ok = ok || k == n;
            if (!ok) fail(join(at, printable(k)), "unknown field");
        }
    }
    float number(const json& v, const std::string& field) const {
        expect(v, v.is_number(), field, "a number");
        double d = v.get<double>();
        // Written as a negation so that NaN, which fails both comparisons, is refused too. The
        // bound also keeps the cast below within float's range.
        if (!(d > -1e30 && d < 1e30)) fail(field, "number out of range");
        return float(d);
    }
    Vec3 vec3(const json& v, const std::string& field) const {
        expect(v, v.is_array() && v.size() == 3, field, "[x, y, z]");
        return {number(v[0], field + "[0]"), number(v[1], field + "[1]"),
                number(v[2], field + "[2]")};
    }
    // The reference points into `v`, so the document must outlive its use.
    const std::string& text(const json& v, const std::string& field) const {
        expect(v, v.is_string(), field, "a string");
        if (v.get_ref<const std::string&>().empty()) fail(field, "cannot be empty");
        return v.get_ref<const std::string&>();
    }
    // At the top level there is no parent, so the name stands without a leading dot.
    static std::string join(const std::string& at, std::string_view k) {
        return at.empty() ? std::string(k) : at + "." + std::string(k);
    }
    static std::string index(const std::string& at, size_t i) {
        return at + "[" + std::to_string(i) + "]";
    }
};

} // namespace lh::animfile
