// The platform's own copy of a sale document: taken only when it is a real PDF from an allowed
// origin, otherwise the document is drawn here.
#include "core/app_settings.h"
#include "export_fixture.h"
#include "support/fake_backend.h"
#include "support/virtual_deadlines.h"

#include <QFile>

namespace {

// The size counts the nine-byte header: 600 gives the header and 591 filler bytes. It must be at
// least nine.
QByteArray fakePdf(int size) {
  QByteArray bytes("%PDF-1.7\n");
  bytes.append(QByteArray(size - bytes.size(), 'x'));
  return bytes;
}

// Whether the copy was taken and whether a fallback was logged are separate facts: a reply that is
// no usable PDF is dropped silently.
struct CopyCase {
  const char* name;
  FakeReply reply;
  bool taken;
  bool logged;
};
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class PlatformCopy : public ExportTest, public ::testing::WithParamInterface<CopyCase> {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    // The backend must be running before its address is read. That address becomes the app's base
    // URL, which is what makes copyLink an allowed origin.
    ASSERT_TRUE(backend.start());
    AppSettings::instance().overrideBaseUrl(backend.baseUrl());
    Deadlines::setInstance(std::make_shared<VirtualDeadlines>(backend));
  }
  void TearDown() override {
    Deadlines::setInstance(nullptr);
    AppSettings::instance().overrideBaseUrl(std::nullopt);
    ExportTest::TearDown();
  }

  QString copyLink() const { return backend.baseUrl() + QStringLiteral("/?action=files&action_type=copy"); }

  InsightCardModel voucher(const Json& links) const {
    InsightCardModel card;
    card.id = QStringLiteral("v");
    card.title = QStringLiteral("Boleta");
    Json data{{"document_number", "B001-7"}, {"total", 10}};
    // Keys in links replace those above, so a case can also change the number or the total.
    data.update(links);
    card.voucherData = data;
    return card;
  }

  QByteArray exported(const InsightCardModel& card, const QString& format) {
    const ExportResult result = QCoro::waitFor(
        service().exportVoucherPdf(QStringLiteral("Centro"), card, QStringLiteral("Bodega"), format, false));
    EXPECT_TRUE(result.success) << result.message.toStdString();
    QFile file(result.filePath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  // Looks through every line logged since the test began or last cleared logLines, so a test with
  // several exports has to clear between them.
  bool loggedFallback() const {
    return std::any_of(logLines.begin(), logLines.end(), [](const QString& line) {
      return line.startsWith(QStringLiteral("[ReportExportService] Fallback a comprobante PDF nativo: "));
    });
  }

  FakeBackend backend;
};

TEST_P(PlatformCopy, IsUsedOnlyWhenItIsARealPdf) {
  backend.on(QStringLiteral("files"), QStringLiteral("copy"), GetParam().reply);
  const QByteArray bytes = exported(voucher({{"pdf_a4_url", copyLink().toStdString()}}), QStringLiteral("a4"));
  // One request is expected in every case, refused replies included: the copy is asked for once
  // and not retried.
  EXPECT_EQ(backend.requestsFor(QStringLiteral("copy")).size(), 1);
  if (GetParam().taken) {
    EXPECT_EQ(bytes, GetParam().reply.body);
  } else {
    // The native drawing declares version 1.4 and fakePdf 1.7, so the header alone tells which of
    // the two was saved.
    EXPECT_TRUE(bytes.startsWith("%PDF-1.4\n1 0 obj\n"));  // drawn here
  }
  EXPECT_EQ(loggedFallback(), GetParam().logged);
}

// Each refused reply breaks one condition. The 400-byte body differs from the accepted one in
// length alone, the 404 carries a good PDF, and "%P" shows that two matching bytes are not enough.
// The stalled reply is the one that logs, because the download itself fails.
INSTANTIATE_TEST_SUITE_P(
    Replies, PlatformCopy,
    ::testing::Values(CopyCase{"pdf", FakeReply::raw(fakePdf(600), 200, "application/pdf"), true, false},
                      CopyCase{"too_short", FakeReply::raw(fakePdf(400), 200, "application/pdf"), false, false},
                      CopyCase{"not_a_pdf", FakeReply::raw(QByteArray(600, 'h'), 200), false, false},
                      CopyCase{"only_percent_p", FakeReply::raw("%P" + QByteArray(600, 'x'), 200), false, false},
                      CopyCase{"not_found", FakeReply::raw(fakePdf(600), 404), false, false},
                      CopyCase{"stalled", FakeReply::raw(fakePdf(600)).stalled(), false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformCopy, LinksOutsideTheAllowedOriginsAreNeverFetched) {
  backend.on(QStringLiteral("files"), QStringLiteral("copy"), FakeReply::raw(fakePdf(600), 200));
  QString otherOrigin = copyLink();
  // The same port under another host name: origins are compared as written, not by where they
  // lead.
  otherOrigin.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
  exported(voucher({{"pdf_a4_url", otherOrigin.toStdString()}}), QStringLiteral("a4"));
  EXPECT_TRUE(loggedFallback());
  logLines.clear();
  // A blank link, a file link and a ticket link on an A4 export are passed over without a log
  // line, unlike the foreign origin above.
  exported(voucher({{"pdf_a4_url", "  "}}), QStringLiteral("a4"));
  exported(voucher({{"pdf_a4_url", "file:///etc/passwd"}}), QStringLiteral("a4"));
  // A4 never takes the ticket's copy.
  exported(voucher({{"pdf_ticket_url", copyLink().toStdString()}}), QStringLiteral("a4"));
  // Covers all four exports, the first one included.
  EXPECT_TRUE(backend.requests().isEmpty());
  EXPECT_FALSE(loggedFallback());
}

TEST_F(PlatformCopy, TicketFallsBackToTheA4Link) {
  // The handler sees an ordinary copy request; what is tested is that a ticket without its own
  // link uses the A4 one.
  backend.on(QStringLiteral("files"), QStringLiteral("copy"), FakeReply::raw(fakePdf(700), 200));
  EXPECT_EQ(exported(voucher({{"pdf_a4_url", copyLink().toStdString()}}), QStringLiteral("ticket80")), fakePdf(700));
}

}  // namespace
