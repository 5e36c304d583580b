/*
 * Maps a mascot state to its row of display text and to how far its leaf closes. Lookups first
 * fold alias states into the ones they show as, then scan the table, and fall back to the first
 * row when nothing matches. MascotAnimator takes its starting leaf closing and its default leaf
 * target from that lookup, while getEnabledIxaActions() walks the same table to build a filtered
 * copy.
 */
#include "mascot/ixa_action_meta.h"

#include "services/session/profile_service.h"

// Folding twice changes nothing, because none of the four results is itself a case. MascotAnimator
// depends on this: it passes an already folded state to getIxaActionMeta(), which folds it again.
MascotState normalizeMascotState(MascotState state) {
  switch (state) {
    case MascotState::greeting:
      return MascotState::speaking;
    case MascotState::celebrating:
      return MascotState::success;
    case MascotState::alert:
      return MascotState::warning;
    case MascotState::shock:
      return MascotState::idea;
    // A state without a row of its own would also pass through here, and getIxaActionMeta() would
    // then answer with the idle row.
    default:
      return state;
  }
}

const QList<IxaActionMeta>& ixaActionTable() {
  using S = MascotState;
  // Built on the first call and constant afterwards, so references to its rows stay valid between
  // calls. The rows point to string literals, which keeps copies of them cheap. Idle has to stay
  // first, as it is the fallback. A row for greeting, celebrating, alert or shock would never be
  // found by the lookup, which searches for the folded state. The last column is the leaf closing,
  // 0 open to 1 closed: going from idle at rest to sleeping, the animator's first tick moves it by
  // 0.56 * 0.068, about 0.038.
  static const QList<IxaActionMeta> table{
      {S::idle, "🌿", "En Reposo", "Escudo de Hoja", "🌿 Ixa en Reposo: Escudo de Hoja Verde activo", 0},
      {S::hiding, "🛡️", "Modo Escudo", "Escudo 100%", "🛡️ Ixa Protegido: Escudo de Hoja Verde cerrado al 100%", 1},
      {S::peeking, "👀", "Vigilando", "Mirada Activa", "👀 Ixa Vigilando: Mirada de energía desde su Escudo de Hoja", 0.68},
      {S::writing, "✍️", "Redactando", "+ Hoja y Pluma", "✍️ Ixa Redactando en su pizarra holográfica", 0},
      {S::scan360, "🌀", "Escaneo 360°", "Giro Radar 360°", "🌀 Ixa Escaneando 360° todo tu negocio", 0},
      {S::turbo360, "🚀", "Giro Turbo 360°", "Acrobacia 360°", "🚀 Ixa en Giro Acrobático Turbo 360°", 0},
      {S::reading, "👓", "Leyendo", "+ Anteojos/Libro", "👓 Ixa Leyendo y revisando tus registros", 0},
      {S::coding, "💻", "Programando", "+ Código Holo", "💻 Ixa Procesando estructuras de datos", 0},
      {S::sleeping, "😴", "Descansando", "+ Zzz / Escudo", "😴 Ixa Descansando protegido por su Escudo de Hoja Verde", 0.56},
      {S::searching, "🔍", "Investigando", "+ Lupa 3D", "🔍 Ixa Investigando información en tiempo real", 0},
      {S::idea, "💡", "¡Nueva Idea!", "+ Bombilla", "💡 ¡Ixa encontró un dato clave para ti!", 0},
      {S::charging, "☕", "Recargando", "+ Café/Energía", "☕ Ixa Recargando energía para asistirte", 0},
      {S::shield, "🛡️", "Protegiendo", "+ Escudo Hex", "🛡️ Ixa Guardián: Protegiendo tus datos", 0.18},
      {S::analyzing, "📊", "Analizando", "+ Gráficos 3D", "📊 Ixa Analizando métricas y estadísticas", 0},
      {S::downloading, "🌐", "Sincronizando", "+ Nube Datos", "🌐 Ixa Sincronizando datos con la nube", 0},
      {S::listening, "🎧", "Escuchando", "+ Ondas Voz", "🎧 Ixa Escuchando atentamente tu voz", 0},
      {S::thinking, "🧠", "Pensando IA", "+ Nodos Red", "🧠 Ixa Razonando tu respuesta ejecutiva", 0},
      {S::speaking, "💬", "Hablando", "+ Ecualizador", "💬 Ixa Explicando tu respuesta con voz", 0},
      {S::warning, "⚠️", "Alerta", "+ Señal !", "⚠️ Ixa Alerta: Detalle importante detectado", 0.25},
      {S::success, "🏆", "¡Éxito!", "Trofeo Dorado", "🏆 ¡Éxito! Ixa destacando tus resultados con el trofeo dorado 3D", 0},
      {S::soccer, "⚽", "Jugando Fútbol", "Dominaditas + Gol", "⚽ Ixa Jugando Fútbol: Dominando el balón con cabecitas", 0},
      {S::machupicchu, "🏔️", "Machu Picchu", "Andenes + Cóndor",
       "🏔️ Ixa en Machu Picchu: Huayna Picchu, Andenes Incas, Portal y Cóndor", 0},
      {S::amazonas, "🛶", "Río Amazonas", "Canoa + Delfín", "🛶 Ixa Navegando el Río Amazonas en su canoa", 0},
      {S::butterfly, "🦋", "Mariposa Morpho", "Vuelo Amazónico", "🦋 Ixa Jugando con una Mariposa Morpho luminosa", 0},
      {S::music, "🎶", "Música Andina", "Zampoña + Notas", "🎶 Ixa Tocando melodías en su Zampoña Holográfica", 0},
      {S::gardening, "🌻", "Girasol Primavera", "Setiembre + Abeja",
       "🌻 Ixa en Primavera: Cuidando su girasol dorado de Setiembre", 0},
      {S::stargazing, "🔭", "Mirando Cosmos", "Telescopio + Saturno",
       "🔭 Ixa Observando Saturno, la Osa Mayor y estrellas fugaces con su Telescopio", 0},
      {S::meditating, "🧘", "Meditación Zen", "Levitación + Loto",
       "🧘 Ixa en Meditación Zen: Levitando en paz sobre una flor de loto 3D", 0.28},
      {S::photography, "📸", "Safari Foto", "Cámara + Flash", "📸 Ixa en Safari Fotográfico capturando recuerdos", 0},
      {S::rain, "🌧️", "Lluvia Selva", "Paraguas de Hoja", "🌧️ Ixa bajo la lluvia amazónica con paraguas de hoja", 0.22},
      {S::halloween, "🎃", "Halloween", "Mago + Calabaza",
       "🎃 ¡Feliz Halloween! Ixa con sombrero de mago, calabaza luminosa y murciélagos", 0},
      {S::christmas, "🎄", "Navidad", "Gorro + Nieve",
       "🎄 ¡Feliz Navidad! Ixa con gorro navideño, pino iluminado y nieve cayendo", 0},
      {S::newyear, "🎆", "Año Nuevo", "Brindis + Fuegos",
       "🎆 ¡Feliz Año Nuevo! Ixa con corona dorada, copas de brindis y fuegos artificiales", 0},
      {S::fiestaspatrias, "🇵🇪", "Fiestas Patrias", "Bandera + Escarapela",
       "🇵🇪 ¡Felices Fiestas Patrias Perú! Ixa con escarapela y bandera flameando", 0},
      {S::valentine, "💘", "San Valentín", "Cupido + Corazones",
       "💘 ¡Feliz Día del Amor y la Amistad! Ixa Cupido con arco dorado y corazones 3D", 0},
      {S::birthday, "🎂", "Aniversario", "Pastel + Globos",
       "🎂 ¡Feliz Cumpleaños y Aniversario! Ixa celebrando con pastel encendido y globos", 0},
  };
  return table;
}

// Returns a reference into the static table, so callers need neither a null check nor a copy.
// Alert, for example, is looked up as warning and gives a closing of 0.25.
const IxaActionMeta& getIxaActionMeta(MascotState state) {
  const MascotState normalized = normalizeMascotState(state);
  for (const IxaActionMeta& row : ixaActionTable()) {
    if (row.state == normalized) return row;
  }
  return ixaActionTable().front();
}

QList<IxaActionMeta> getEnabledIxaActions(const std::function<bool(const QString&)>& isEnabled) {
  QList<IxaActionMeta> enabled;
  for (const IxaActionMeta& row : ixaActionTable()) {
    const QString name = mascotStateName(row.state);
    // Calling an empty std::function would throw, so it is tested first. A given predicate
    // replaces the profile's settings rather than adding to them.
    if (isEnabled ? isEnabled(name) : ProfileService::instance().isMascotStateEnabled(name)) enabled.append(row);
  }
  // The list is empty when each row is refused; idle gets no special treatment.
  return enabled;
}
