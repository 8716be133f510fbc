/*
 * Defines StagedObjects' special members where SceneObject is complete, as deleting through its
 * unique_ptrs requires.
 */
#include "platform/core/SceneSource.h"

#include "platform/core/SceneObject.h"

namespace lh {

StagedObjects::StagedObjects() = default;
StagedObjects::StagedObjects(StagedObjects&&) noexcept = default;
StagedObjects& StagedObjects::operator=(StagedObjects&&) noexcept = default;
StagedObjects::~StagedObjects() = default;

} // namespace lh
