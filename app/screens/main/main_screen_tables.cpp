/*
 * Maps a question, a situation key or a mascot state to Spanish phrases and mascot states.
 * Question text is searched for word stems in a fixed order and the first group that matches wins,
 * while situation keys are compared whole. Two lists are built once and handed out by reference;
 * the other results are computed from the arguments alone, so no call depends on an earlier one. A
 * state from either list can be passed to movementReaction, which also answers for states without
 * a case of their own.
 */
#include "screens/main/main_screen_tables.h"

#include "mascot/ixa_action_meta.h"

#include <initializer_list>

namespace {

// Case-sensitive substring search, so callers pass lowercased text and lowercase words. Stems
// match inside longer words: "caja" is found in "cajas". Accents count, because nothing strips
// them from the text; that is why a list may carry both "pago" and "pagó".
bool containsAny(const QString& text, std::initializer_list<const char*> words) {
  for (const char* word : words)
    if (text.contains(QString::fromUtf8(word))) return true;
  return false;
}

// Compares whole keys, unlike containsAny: "stock" matches, "stocks" and "Stock" do not. The keys
// are read as Latin-1, so keep them plain ASCII.
bool isAnyOf(const QString& situation, std::initializer_list<const char*> keys) {
  for (const char* key : keys)
    if (situation == QLatin1String(key)) return true;
  return false;
}

}  // namespace

namespace MainScreenTables {

// Builds five phrases in a fixed order: three openers that do not depend on the topic, then two
// chosen by the first word group found in the question. The groups can overlap, so their order
// decides: "¿Cuánto debe el cliente de la caja?" fits the first two groups and gets the phrases of
// the "caja" group. Names are inserted as given, and an empty one leaves a gap in the sentence.
QStringList processingPhrases(const QString& text, const QString& company, const QString& establishment) {
  const QString lower = text.toLower();
  QString first;
  QString second;
  if (containsAny(lower, {"caja", "abrier", "abrio", "arqueo"})) {
    first = QStringLiteral("Programando y cruzando el arqueo de caja en ") + establishment + QStringLiteral("...");
    second = QStringLiteral("Verificando billetes, Yape, Plin y movimientos del turno...");
  } else if (containsAny(lower, {"cliente", "debe", "compro", "compró", "pago", "pagó"})) {
    // "comprobante" leads here as well, since it begins with "compro". So does "pago de
    // productos", which never reaches the stock group below.
    first = QStringLiteral("Consultando comprobantes, productos e historial en ") + establishment + QStringLiteral("...");
    second = QStringLiteral("Verificando observaciones y pagos registrados...");
  } else if (containsAny(lower, {"stock", "inventario", "producto"})) {
    first = QStringLiteral("Escaneando el inventario real de ") + establishment + QStringLiteral("...");
    second = QStringLiteral("Calculando unidades disponibles y alertas de reposición...");
  } else {
    first = QStringLiteral("Analizando y programando tu reporte en vivo de ") + establishment + QStringLiteral("...");
    second = QStringLiteral("Consolidando indicadores financieros en tiempo real...");
  }
  return {QStringLiteral("Estoy buscando lo que me solicitaste..."),
          QStringLiteral("Un momento, déjame encontrar dentro de ") + company + QStringLiteral("..."),
          QStringLiteral("¡Excelente! Ahorita me pongo a trabajar en ello..."), first, second};
}

// Gives four states, of which only the first depends on the input. Each test accepts either a word
// in the text or a situation key, so an early group can win through either: the text "emite una
// boleta" with the situation "caja" starts with writing, while the situation "proyeccion" gives
// coding whatever the text says.
QList<MascotState> processingStateSequence(const QString& text, const QString& situation) {
  const QString lower = text.toLower();
  MascotState first = MascotState::searching;
  // "proyecc" stops before the accent and so finds both "proyección" and "proyeccion"; "codig"
  // needs its accented twin. The third group yields searching, the same as the starting value, yet
  // it is needed: it keeps "deuda de caja" from reaching the reading group and "busca la venta"
  // from reaching analyzing.
  if (containsAny(lower, {"program", "codig", "códig", "sistema", "proyecc"}) || situation == QLatin1String("proyeccion"))
    first = MascotState::coding;
  else if (containsAny(lower, {"emite", "emitir", "crea", "boleta", "factura", "cotiza", "redacta"}) ||
           situation == QLatin1String("comprobantes"))
    first = MascotState::writing;
  else if (containsAny(lower, {"debe", "debiendo", "deuda", "cliente", "busca", "stock", "inventario"}) ||
           isAnyOf(situation, {"receivables", "payables", "stock"}))
    first = MascotState::searching;
  else if (containsAny(lower, {"caja", "apertura", "abrier", "abrio", "arqueo"}) || situation == QLatin1String("caja"))
    first = MascotState::reading;
  else if (containsAny(lower, {"venta", "yape", "plin", "metodo", "pago", "rentabilidad", "grafico"}) ||
           isAnyOf(situation, {"ventas", "payments"}))
    first = MascotState::analyzing;
  // The first state may come again later: "ventas de hoy" gives analyzing, thinking, searching,
  // analyzing, and a question that matches nothing gives searching, thinking, searching,
  // analyzing.
  return {first, MascotState::thinking, MascotState::searching, MascotState::analyzing};
}

// Looks at the situation key alone. No key stands in two tests, so their order is free; a key
// added twice would take the earlier state. An unknown or empty key ends in speaking.
MascotState choreographyTopicState(const QString& situation) {
  if (isAnyOf(situation, {"ventas", "metodos_pago", "plin", "yape", "cobros"})) return MascotState::analyzing;
  if (isAnyOf(situation, {"rentabilidad", "creditos"})) return MascotState::idea;
  if (situation == QLatin1String("caja")) return MascotState::reading;
  if (situation == QLatin1String("comprobantes")) return MascotState::writing;
  if (situation == QLatin1String("proyeccion")) return MascotState::coding;
  if (isAnyOf(situation, {"receivables", "payables", "stock"})) return MascotState::searching;
  if (situation == QLatin1String("pos")) return MascotState::shield;
  if (situation == QLatin1String("sedes")) return MascotState::scan360;
  return MascotState::speaking;
}

// Each row ties a state to two phrases and a pair of numbers, the second the larger, as in 9800
// and 12200 for soccer. The last six rows are the states isSeasonal reports; the table does not
// look at the date, so leaving them out is up to the code that picks a row.
const QList<AutonomousReactionSpec>& autonomousReactions() {
  using S = MascotState;
  // Built on the first call and kept for the rest of the run, so callers can hold the returned
  // reference without copying.
  static const QList<AutonomousReactionSpec> table = {
      {S::soccer, {"⚽ Jugando fútbol y dominando el balón en reposo...", "⚽ Haciendo dominaditas mientras espero tu consulta..."}, 9800, 12200},
      {S::machupicchu, {"🏔️ Explorando los andenes de Machu Picchu bajo el Sol Inti...", "🏔️ Recorriendo maravillas andinas mientras vigilamos tu sede..."}, 10000, 12500},
      {S::amazonas, {"🛶 Navegando en canoa por el Río Amazonas...", "🛶 Remando tranquilo por el Amazonas mientras te acompaño..."}, 10000, 12500},
      {S::butterfly, {"🦋 Observando el vuelo de una mariposa Morpho amazónica...", "🦋 Jugando con una mariposa luminosa en el jardín..."}, 9600, 12000},
      {S::music, {"🎶 Tocando una melodía andina en mi zampoña holográfica...", "🎶 Ensayando notas musicales mientras todo marcha en orden..."}, 9800, 12200},
      {S::gardening, {"🌱 Cultivando y regando mi bonsái amazónico...", "🌱 Cuidando la flora mientras monitoreamos tu negocio..."}, 9800, 12200},
      {S::stargazing, {"🔭 Mirando la Cruz del Sur con mi telescopio 3D...", "🔭 Explorando las estrellas y constelaciones en calma..."}, 9800, 12200},
      {S::meditating, {"🧘 En meditación Zen levitando sobre un loto luminoso...", "🧘 Recargando paz y concentración para tus reportes..."}, 10000, 12400},
      {S::photography, {"📸 En safari fotográfico capturando los mejores momentos...", "📸 Enfocando cada detalle con mi cámara holográfica..."}, 9500, 11800},
      {S::rain, {"🌧️ Disfrutando la lluvia amazónica bajo mi paraguas de hoja...", "🌧️ Abrigado bajo una hoja gigante mientras llueve..."}, 9800, 12200},
      {S::coding, {"💻 Optimizando algoritmos y consultas de tu negocio...", "💻 Programando mejoras en tiempo real para tu sede..."}, 9800, 12200},
      {S::reading, {"👓 Repasando los comprobantes y movimientos del día...", "👓 Leyendo el libro contable de tu sucursal..."}, 9600, 11800},
      {S::charging, {"☕ Tomando un cafecito caliente para recargar bio-energía...", "☕ Un sorbito de café mientras vigilamos las ventas..."}, 9400, 11600},
      {S::searching, {"🔍 Inspeccionando saldos y clientes con mi lupa 3D...", "🔍 Verificando detalles de caja y cuentas por cobrar..."}, 9400, 11600},
      {S::analyzing, {"📊 Monitoreando gráficas y tendencias de ventas en vivo...", "📊 Analizando métricas ejecutivas de tu sede..."}, 9400, 11600},
      {S::writing, {"✍️ Tomando apuntes ejecutivos en mi pizarra holográfica...", "✍️ Anotando observaciones importantes del turno..."}, 9600, 11800},
      {S::peeking, {"👀 Vigilando atento desde mi Escudo de Hoja Verde...", "👀 Ojos de energía activos cuidando tu negocio..."}, 9000, 11000},
      {S::shield, {"🛡️ Escudo hexagonal activo cuidando tus operaciones...", "🛡️ Protegiendo la seguridad de tu caja y facturación..."}, 9200, 11200},
      {S::halloween, {"🎃 ¡Feliz Halloween! Vigilando tu negocio con magia y calabazas 3D...", "🎃 Celebrando Halloween con mi sombrero de mago y murciélagos..."}, 10000, 12500},
      {S::christmas, {"🎄 ¡Feliz Navidad! Acompañando las ventas navideñas de tu sede...", "🎄 Celebrando la Navidad con mi pino iluminado y nieve 3D..."}, 10000, 12500},
      {S::newyear, {"🎆 ¡Feliz Año Nuevo! Brindando por un año lleno de ventas y éxitos...", "🎆 Celebrando el Año Nuevo con fuegos artificiales y champán 3D..."}, 10000, 12500},
      {S::fiestaspatrias, {"🇵🇪 ¡Felices Fiestas Patrias Perú! Flameando nuestra bicolor con orgullo...", "🇵🇪 Celebrando al Perú mientras impulsamos el crecimiento de tu empresa..."}, 10000, 12500},
      {S::valentine, {"💘 ¡Feliz Día del Amor y la Amistad! Compartiendo alegría en tu sede...", "💘 Celebrando San Valentín con mi arco de Cupido y corazones 3D..."}, 9800, 12200},
      {S::birthday, {"🎂 ¡Feliz Aniversario! Celebrando un año más de éxitos juntos...", "🎂 Soplando la velita de aniversario con globos y pastel 3D..."}, 10000, 12500},
  };
  return table;
}

// Each of these states has its own case in movementReaction, so none gets the fallback text. A
// state added here without such a case still works, with the description from the action metadata.
// None of them is seasonal.
const QList<MascotState>& tapStates() {
  using S = MascotState;
  static const QList<MascotState> states = {S::coding, S::analyzing, S::soccer, S::reading, S::searching, S::charging,
                                            S::machupicchu, S::amazonas, S::music, S::butterfly, S::gardening,
                                            S::stargazing, S::turbo360, S::scan360, S::shield, S::writing};
  return states;
}

// Keep this in step with the seasonal rows in autonomousReactions. Because of the default branch,
// a newly added state counts as ordinary until it gets a case here.
bool isSeasonal(MascotState state) {
  switch (state) {
    case MascotState::halloween:
    case MascotState::christmas:
    case MascotState::newyear:
    case MascotState::fiestaspatrias:
    case MascotState::valentine:
    case MascotState::birthday:
      return true;
    default:
      return false;
  }
}

// Returns two texts: a short exclamation, and a full sentence that names the company. The
// establishment appears only for some states: for reading, with company "Demo" and establishment
// "Centro", the first ends in "movimientos de Centro!" and the second in "del sistema de Demo."
MascotMovementReaction movementReaction(MascotState state, const QString& company, const QString& establishment) {
  using S = MascotState;
  const auto s = [](const char* text) { return QString::fromUtf8(text); };
  switch (state) {
    case S::writing:
      return {s("✍️ ¡Tomando apuntes ejecutivos de ") + company + s("!"),
              s("Aquí estoy tomando apuntes ejecutivos de las operaciones de ") + company + s(".")};
    case S::scan360:
      return {s("🔄 ¡Escaneo 360° completado en ") + establishment + s("!"),
              s("Aquí estoy haciendo un escaneo completo de 360 grados en el sistema de ") + company + s(".")};
    case S::turbo360:
      return {s("🌪️ ¡Giro acrobático 360° con toda la energía!"),
              s("Aquí estoy dando un giro acrobático de 360 grados con toda la energía para ") + company + s(".")};
    case S::reading:
      return {s("👓 ¡Revisando comprobantes y movimientos de ") + establishment + s("!"),
              s("Aquí estoy leyendo y revisando los comprobantes del sistema de ") + company + s(".")};
    case S::coding:
      return {s("💻 ¡Programando y optimizando el sistema de ") + company + s("!"),
              s("Aquí estoy programando y optimizando todo el sistema de ") + company + s(".")};
    case S::searching:
      return {s("🔍 ¡Inspeccionando saldos y clientes con mi lupa 3D!"),
              s("Aquí estoy con mi lupa inspeccionando los movimientos y saldos de ") + company + s(".")};
    case S::charging:
      return {s("☕ ¡Recargando energía con un buen café peruano!"),
              s("Aquí estoy tomando un cafecito peruano y recargando energías para cuidar a ") + company + s(".")};
    case S::shield:
      return {s("🛡️ ¡Escudo activo protegiendo tu caja y facturación!"),
              s("Aquí tengo mi escudo de seguridad activo protegiendo las operaciones de ") + company + s(".")};
    case S::analyzing:
      return {s("📊 ¡Analizando métricas y gráficas de ") + company + s("!"),
              s("Aquí estoy analizando las métricas y gráficas en vivo de ") + company + s(" en ") + establishment + s(".")};
    case S::soccer:
      return {s("⚽ ¡Dominando el balón mientras vigilo tus ventas!"),
              s("Aquí estoy dominando el balón mientras vigilo en vivo las ventas de ") + company + s(".")};
    case S::machupicchu:
      return {s("🏔️ ¡Energía de Machu Picchu e Inti para tu negocio!"),
              s("Aquí estoy recargando toda la energía de Machu Picchu para impulsar a ") + company + s(".")};
    case S::amazonas:
      return {s("🛶 ¡Navegando por el Amazonas mientras cuido tu sede!"),
              s("Aquí estoy navegando en canoa por el Amazonas mientras monitoreo el sistema de ") + company + s(".")};
    case S::butterfly:
      return {s("🦋 ¡Jugando con una Mariposa Morpho amazónica!"),
              s("Aquí estoy jugando con una mariposa amazónica mientras cuido la caja de ") + company + s(".")};
    case S::music:
      return {s("🎶 ¡Melodía andina en zampoña holográfica!"),
              s("Aquí estoy tocando mi zampoña andina porque todo marcha en perfecta armonía en ") + company + s(".")};
    case S::gardening:
      return {s("🌱 ¡Cultivando mi bonsái y haciendo crecer tus ventas!"),
              s("Aquí estoy cuidando mi bonsái amazónico mientras impulsamos el crecimiento de ") + company + s(".")};
    case S::stargazing:
      return {s("🔭 ¡Mirando las estrellas y proyectando tus metas!"),
              s("Aquí estoy mirando las estrellas con mi telescopio proyectando las metas de ") + company + s(".")};
    case S::meditating:
      return {s("🧘 ¡Meditación Zen cuidando el equilibrio financiero!"),
              s("Aquí estoy en meditación zen manteniendo el equilibrio financiero de ") + company + s(".")};
    case S::photography:
      return {s("📸 ¡Capturando los mejores logros de ") + company + s("!"),
              s("Aquí estoy con mi cámara capturando los mejores resultados de ") + company + s(" en ") + establishment + s(".")};
    case S::rain:
      return {s("🌧️ ¡Bajo mi paraguas de hoja protegiendo tu sede!"),
              s("Aquí estoy bajo mi paraguas de hoja amazónica cuidando cada operación de ") + company + s(".")};
    // Takes in states without a case, such as peeking and the seasonal ones. The short text then
    // comes from the action metadata, and the sentence stays general.
    default:
      return {getIxaActionMeta(state).descriptionText(),
              s("Aquí estoy acompañando y cuidando en vivo todo el sistema de ") + company + s(" en ") + establishment + s(".")};
  }
}

}  // namespace MainScreenTables
