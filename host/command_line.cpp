#include "host/command_line.h"

#include <QStringDecoder>

std::vector<std::string> commandLineArgumentsUtf8(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Only decoding finds the bad sequences; the text itself is passed on as the original bytes.
    const QString decoded = decoder.decode(QByteArrayView(argv[i]));
    arguments.push_back(decoder.hasError() ? std::string() : std::string(argv[i]));
  }
  return arguments;
}
