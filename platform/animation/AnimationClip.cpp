/*
 * Samples keyed curves at a clip time and expresses root motion relative to the character. The
 * sampleKeys overloads share one binary search, so keys must be sorted by time, and an empty curve
 * gives zero or the identity rotation. rootDelta subtracts two samples, and RootDelta::then chains
 * the results.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>

namespace lh {

namespace {
// The key pair around `t` and the factor between them; `b` < 0 when one key holds.
template <class K> void around(const std::vector<K>& keys, float t, int& a, int& b, float& f) {
    // Finds the first key later than `t`, so a time exactly on a key starts from that key. Keys at
    // 0, 1 and 3 with t = 2 give a = 1, b = 2 and f = 0.5.
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const K& k) { return v < k.time; });
    if (it == keys.begin()) {
        a = 0, b = -1;
        return;
    }
    if (it == keys.end()) {
        a = int(keys.size()) - 1, b = -1;
        return;
    }
    b = int(it - keys.begin());
    a = b - 1;
    float span = keys[size_t(b)].time - keys[size_t(a)].time;
    f = span > 0 ? (t - keys[size_t(a)].time) / span : 1;
}
} // namespace

Vec3 sampleKeys(const std::vector<Vec3Key>& keys, float t) {
    if (keys.empty()) return {};
    int a, b;
    float f = 0;
    around(keys, t, a, b, f);
    if (b < 0) return keys[size_t(a)].value;
    return lerp(keys[size_t(a)].value, keys[size_t(b)].value, f);
}

float sampleKeys(const std::vector<FloatKey>& keys, float t) {
    if (keys.empty()) return 0;
    int a, b;
    float f = 0;
    around(keys, t, a, b, f);
    if (b < 0) return keys[size_t(a)].value;
    return lerp(keys[size_t(a)].value, keys[size_t(b)].value, f);
}

Quat sampleKeys(const std::vector<QuatKey>& keys, float t) {
    if (keys.empty()) return Quat::identity();
    int a, b;
    float f = 0;
    around(keys, t, a, b, f);
    if (b < 0) return keys[size_t(a)].value;
    return slerp(keys[size_t(a)].value, keys[size_t(b)].value, f);
}

RootDelta RootDelta::then(const RootDelta& next) const {
    return {position + Quat::angleAxis(yaw, Vec3::up()) * next.position, yaw + next.yaw};
}

RootDelta AnimationClip::rootDelta(float from, float to) const {
    RootDelta d;
    float yaw0 = sampleKeys(rootYaw, from);
    d.yaw = sampleKeys(rootYaw, to) - yaw0;
    Vec3 p = sampleKeys(rootPosition, to) - sampleKeys(rootPosition, from);
    // Undoing the yaw held at `from` puts the displacement in the character's frame, which then()
    // relies on.
    d.position = Quat::angleAxis(-yaw0, Vec3::up()) * p;
    return d;
}

} // namespace lh
