#pragma once
// A signed-in session against the fake back end, a fresh assistant and a Desktop export that
// succeeds or fails on demand. A stalled server's deadline passes at once.
#include "assistant_fixture.h"
#include "services/export/desktop_drop_service.h"
#include "session/signed_in_profile.h"

#include <QStringList>
#include <functional>

class FakeDesktopDrop : public DesktopDropService {
 public:
  bool succeed = true;
  // Where the file lands when no Desktop folder exists.
  std::optional<QString> fallbackFolder;
  QList<InsightCardModel> exported;
  QStringList establishments;
  QStringList companies;
  // Runs while the file is being written, as a user could act while it is out.
  std::function<void()> whileWriting;

  QCoro::Task<ExportResult> sendCardToDesktop(QString establishmentName, InsightCardModel card, QString companyName,
                                              QString fileFormat) override {
    exported.append(card);
    establishments.append(establishmentName);
    companies.append(companyName);
    if (whileWriting) whileWriting();
    ExportResult result;
    result.success = succeed && fileFormat == QStringLiteral("xlsx");
    result.fileName = QStringLiteral("Ventas_Centro.xlsx");
    result.filePath = result.success ? QStringLiteral("/home/ana/Desktop/Ventas_Centro.xlsx") : QString();
    if (result.success) result.fallbackFolder = fallbackFolder;
    result.message = result.success ? QStringLiteral("Guardado en el Escritorio")
                                    : QStringLiteral("No se pudo guardar en el Escritorio: disco lleno");
    co_return result;
  }
};

class AgentHttpTest : public SignedInProfileTest {
 protected:
  void SetUp() override {
    SignedInProfileTest::SetUp();
    desktop = std::make_shared<FakeDesktopDrop>();
    DesktopDropService::setInstance(desktop);
    agent().resetForTests();
  }

  void TearDown() override {
    agent().resetForTests();
    DesktopDropService::setInstance(nullptr);
    SignedInProfileTest::TearDown();
  }

  static IxaAgentService& agent() { return IxaAgentService::instance(); }

  // Signed in at Bodega Sol, establishment Centro (id 7) unless told otherwise (Norte has no id).
  void signInAt(const QString& establishment = QStringLiteral("Centro")) {
    signIn(shop());
    if (establishment != QStringLiteral("Centro")) QCoro::waitFor(service().setCompany(shop(), establishment));
    QCoro::waitFor(service().setUserName(QStringLiteral("Ana Ríos")));
    backend.clearRequests();
  }

  ChatMessage ask(const QString& text, bool isVoice = false) { return QCoro::waitFor(agent().query(text, isVoice)); }

  void answerChat(const Json& reply) { backend.on(kAgent, kChat, FakeReply::json(reply)); }

  QList<FakeRequest> chatRequests() const { return backend.requestsFor(kChat); }

  QString token() const { return service().profile().token.value_or(QString()); }
  qint64 balance() const { return service().profile().creditsBalance; }

  bool logged(const QString& prefix) const {
    return std::any_of(logLines.begin(), logLines.end(), [&](const QString& line) { return line.startsWith(prefix); });
  }

  static inline const QString kAgent = QStringLiteral("businessagent");
  static inline const QString kChat = QStringLiteral("agent_chat");
  std::shared_ptr<FakeDesktopDrop> desktop;
};
