/*
 * Keeps files in memory and serves them to the application for upload, listing, polling and
 * download. The handlers share one Store, which lives as long as they do and is lost when the
 * program ends. An upload is stored as already delivered, so polling does not hand it back, while
 * the sample phone report waits undelivered until a poll collects it. New files go to the front of
 * the list, so listings run from newest to oldest. The phone report has no timer: a list or poll
 * request adds it once its time has come.
 */
#include "stand_in_cloud.h"

#include "stand_in_delay.h"

#include "core/clock.h"
#include "services/export/pdf_report.h"

#include <QDateTime>
#include <QUrl>
#include <memory>

namespace StandInCloud {
namespace {

// The delivered flag concerns polling alone; a delivered file still appears in the listing and can
// still be downloaded.
struct StoredFile {
  qint64 id = 0;
  QString fileName;
  QString fileType;
  QString reportTitle;
  QString summaryText;
  QByteArray bytes;
  QString sourceDevice;
  QString establishmentName;
  QString createdAt;
  bool delivered = false;
};

// phoneFileAdded also stands for a phone file that will not come, in which case phoneFileAt is not
// consulted.
struct Store {
  QString baseUrl;
  QList<StoredFile> files;
  qint64 nextId = 101;
  qint64 phoneFileAt = 0;
  bool phoneFileAdded = false;
};

FakeReply refused() { return FakeReply::json({{"status", "error"}, {"message", "Sesión no válida o vencida."}}, 401); }

QString nowText() { return Clock::instance().nowLocal().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

Json describe(const Store& store, const StoredFile& file) {
  // Describes a file without its content; file_size counts the decoded bytes. The name is
  // percent-encoded for the link, so "Ventas día.pdf" ends as "Ventas%20d%C3%ADa.pdf", and the
  // download handler reverses this.
  return {{"id", file.id},
          {"file_name", file.fileName.toStdString()},
          {"file_type", file.fileType.toStdString()},
          {"report_title", file.reportTitle.toStdString()},
          {"summary_text", file.summaryText.toStdString()},
          {"file_url", (store.baseUrl + QStringLiteral("/storage/ixa_files/") +
                        QString::fromLatin1(QUrl::toPercentEncoding(file.fileName)))
                           .toStdString()},
          {"file_size", file.bytes.size()},
          {"source_device", file.sourceDevice.toStdString()},
          {"establishment_name", file.establishmentName.toStdString()},
          {"created_at", file.createdAt.toStdString()}};
}

// The sample report the user's phone sends: the day's sales as a PDF.
StoredFile phoneFile(qint64 id) {
  InsightCardModel card;
  card.title = QStringLiteral("Ventas del día desde el celular");
  card.subtitle = QStringLiteral("Resumen enviado desde la app móvil");
  card.items = {CardItem{QStringLiteral("Ventas"), QStringLiteral("S/ 3,420.00"), {}},
                CardItem{QStringLiteral("Tickets"), QStringLiteral("48"), {}}};
  card.chartLabels = QStringList{QStringLiteral("Efectivo"), QStringLiteral("Yape"), QStringLiteral("Tarjeta")};
  // The points follow the order of the labels and add up to the sales figure above: 1820 + 1100 +
  // 500 = 3420. Change them together.
  card.chartPoints = QList<double>{1820.0, 1100.0, 500.0};
  StoredFile file;
  file.id = id;
  file.fileName = QStringLiteral("Ventas_Celular.pdf");
  file.fileType = QStringLiteral("pdf");
  file.reportTitle = card.title;
  // The subtitle is optional in the card model and can be dereferenced here because it was set
  // above.
  file.summaryText = *card.subtitle;
  file.bytes = PdfReport::build(QStringLiteral("Sede Principal"), card, QStringLiteral("Minimarket Los Andes S.A.C."),
                                card.subtitle, Clock::instance().nowLocal());
  file.sourceDevice = QStringLiteral("android");
  file.establishmentName = QStringLiteral("Sede Principal");
  file.createdAt = nowText();
  return file;
}

// Adds the report at most once. Its creation time is that of the request that triggers it: if it
// is due after 20 seconds and the first request comes after 50, it is dated at 50.
void addPhoneFileWhenDue(Store& store) {
  if (store.phoneFileAdded || Clock::instance().nowMs() < store.phoneFileAt) return;
  store.phoneFileAdded = true;
  store.files.prepend(phoneFile(store.nextId++));
}

}  // namespace

void serve(FakeBackend& backend, SignedIn isSignedIn) {
  auto store = std::make_shared<Store>();
  // The address is read once and used for every download link, so the backend must already be
  // listening when serve is called.
  store->baseUrl = backend.baseUrl();
  const auto phoneDelay = scriptedEventDelay("IXA_STAND_IN_PHONE_FILE_AFTER");
  // Without a delay the file counts as added from the start, which makes addPhoneFileWhenDue
  // return at once.
  store->phoneFileAdded = !phoneDelay;
  if (phoneDelay) store->phoneFileAt = Clock::instance().nowMs() + std::chrono::milliseconds(*phoneDelay).count();
  const QString business = QStringLiteral("businessapi");

  backend.on(business, QStringLiteral("desktop_drop_push"), [store, isSignedIn](const FakeRequest& request) {
    if (!isSignedIn(request)) return refused();
    const Json body = request.json();
    // Decoding stops at the first invalid character instead of skipping it, so damaged content is
    // refused with 400 before an id is used up or anything is stored.
    const QByteArray::FromBase64Result bytes = QByteArray::fromBase64Encoding(
        JsonValues::text(body, {"file_base64"}).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) return FakeReply::json({{"status", "error"}, {"message", "Archivo no válido."}}, 400);
    StoredFile file;
    file.id = store->nextId++;
    file.fileName = JsonValues::text(body, {"file_name"}, QStringLiteral("Reporte.xlsx"));
    file.fileType = JsonValues::text(body, {"file_type"}, QStringLiteral("xlsx"));
    file.reportTitle = JsonValues::text(body, {"report_title"}, QStringLiteral("Reporte Ejecutivo"));
    file.summaryText = JsonValues::text(body, {"summary_text"});
    file.bytes = *bytes;
    file.sourceDevice = JsonValues::text(body, {"source_device"}, QStringLiteral("windows"));
    file.createdAt = nowText();
    file.delivered = true;  // it came from this computer
    store->files.prepend(file);
    Json reply = describe(*store, file);
    reply["status"] = "ok";
    return FakeReply::json(reply);
  });

  backend.on(business, QStringLiteral("cloud_files_list"), [store, isSignedIn](const FakeRequest& request) {
    if (!isSignedIn(request)) return refused();
    addPhoneFileWhenDue(*store);
    const qint64 limit = JsonValues::integer(request.json(), {"limit"}, 35);
    Json items = Json::array();
    for (const StoredFile& file : std::as_const(store->files)) {
      // The limit is tested before a file is added, so 2 gives at most two files, and zero or a
      // negative number gives an empty list.
      if (qint64(items.size()) >= limit) break;
      items.push_back(describe(*store, file));
    }
    return FakeReply::json({{"status", "ok"}, {"items", items}});
  });

  backend.on(business, QStringLiteral("desktop_drop_poll"), [store, isSignedIn](const FakeRequest& request) {
    if (!isSignedIn(request)) return refused();
    addPhoneFileWhenDue(*store);
    Json files = Json::array();
    // The loop needs a changeable reference so that the delivered mark lands in the store and not
    // in a copy. A file is marked as soon as it is put in a reply, so the next poll leaves it out.
    for (StoredFile& file : store->files) {
      if (file.delivered) continue;
      file.delivered = true;
      Json entry = describe(*store, file);
      entry["file_base64"] = std::string(file.bytes.toBase64().constData());
      files.push_back(entry);
    }
    return FakeReply::json({{"status", "ok"}, {"files", files}});
  });

  // Download links carry no action: they are the store's public file addresses.
  backend.on(QString(), QString(), [store](const FakeRequest& request) {
    const QByteArray prefix = "/storage/ixa_files/";
    if (request.method != "GET" || !request.path.startsWith(prefix)) {
      return FakeReply::json({{"status", "error"}, {"message", "unknown operation"}}, 404);
    }
    const QString name = QUrl::fromPercentEncoding(request.path.mid(prefix.size()));
    // Names may repeat. The search starts at the newest file, so a link to a repeated name returns
    // the latest upload.
    for (const StoredFile& file : std::as_const(store->files)) {
      if (file.fileName == name) return FakeReply::raw(file.bytes, 200, "application/octet-stream");
    }
    return FakeReply::raw("Not found", 404, "text/plain");
  });
}

}  // namespace StandInCloud
