#include "FileIdentity.h"

#include "Result.h"
#include "SaveTarget.h"

std::optional<FileStamp> FileIdentity::of(const std::string& name) {
  const Result<SaveTarget> target = SaveTarget::resolve(name);
  if (!target || !target.value().exists()) {
    return std::nullopt;
  }
  return FileStamp::of(target.value().status());
}
