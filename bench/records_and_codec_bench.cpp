// Costs on the paths every start and every channel call take: reading and writing the stored
// profile, and copying a call through the window channel's codec.
#include "core/number_text.h"
#include "models/user_profile.h"
#include "platform/channel_codec.h"

#include <benchmark/benchmark.h>

namespace {

// The one company is both the profile's current company and the sole entry of its available list.
UserProfile sampleProfile() {
  Json company = Json::parse(R"({"company_id":7,"company_name":"Bodega Central","code_tax":"20123456789",
    "establishments":[{"id":1,"name":"Sede Principal","payment_methods":{"yape":"999888777"}},
                      {"id":2,"name":"Sucursal Norte"}]})");
  CompanyInfo info = CompanyInfo::fromKorvalisEstablishment(company);
  return UserProfile::defaultProfile().copyWith({.company = info, .availableCompanies = QList<CompanyInfo>{info}});
}

// The profile is built before the loop, so each pass times only writing it to text, parsing that
// text and rebuilding a profile from it, as one figure.
void profileRoundTrip(benchmark::State& state) {
  const UserProfile profile = sampleProfile();
  for (auto _ : state) {
    const std::string text = profile.toJson().dump();
    benchmark::DoNotOptimize(UserProfile::fromJson(Json::parse(text)));
  }
}
BENCHMARK(profileRoundTrip);

void channelCallRoundTrip(benchmark::State& state) {
  ChannelValue::Map arguments;
  arguments.emplace(QStringLiteral("groupId"), ChannelValue(std::int64_t(42)));
  arguments.emplace(QStringLiteral("title"), ChannelValue(QStringLiteral("Equipo de ventas")));
  arguments.emplace(QStringLiteral("body"), ChannelValue(QString(200, QLatin1Char('x'))));
  // Built once outside the timing, the call mixes a 64-bit integer, a short title and a 200-letter
  // body; each pass feeds the encoder's output straight to the decoder.
  const MethodCall call{QStringLiteral("showTeamChatNotification"), ChannelValue(arguments)};
  for (auto _ : state) benchmark::DoNotOptimize(ChannelCodec::decodeCall(ChannelCodec::encodeCall(call)));
}
BENCHMARK(channelCallRoundTrip);

void moneyText(benchmark::State& state) {
  double amount = 0.005;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NumberText::money(amount));
    // A new amount each pass keeps the input from being constant: 0.005, then about 1.375, then
    // 2.745. Longer runs therefore also format larger numbers.
    amount += 1.37;
  }
}
BENCHMARK(moneyText);

}  // namespace

BENCHMARK_MAIN();
