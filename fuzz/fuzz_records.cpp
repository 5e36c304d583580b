// The stored and server records over any JSON object: either a record or a JsonShapeError, and
// a record written out reads back the same.
#include "core/json.h"
#include "fuzz_input.h"
#include "models/company_info.h"
#include "models/user_profile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<Json> object = JsonValues::parseObject(fuzzText(data, size));
  if (!object) return 0;
  try {
    const UserProfile profile = UserProfile::fromJson(*object);
    if (UserProfile::fromJson(profile.toJson()).toJson() != profile.toJson()) std::abort();
  } catch (const JsonShapeError&) {
  }
  try {
    CompanyInfo::fromKorvalisEstablishment(*object);
    const CompanyInfo company = CompanyInfo::fromJson(*object);
    if (CompanyInfo::fromJson(company.toJson()).toJson() != company.toJson()) std::abort();
  } catch (const JsonShapeError&) {
  }
  return 0;
}
