// A chat turn on virtual time: sounds, states, waiting phrases, the reply and its speech; the turn
// guard against signed-out questions and the late word of replaced and cancelled ones; the company
// switch; start-up.
#include "screen_fixture.h"

#include "core/running_system.h"
#include "support/hang_bound.h"

namespace {
const QString kQuestion = QStringLiteral("¿Cuánto vendí hoy?");
}

// The test builds the state itself instead of using startScreen(), so that it can watch the
// moments before the greeting is spoken.
TEST_F(ScreenTest, StartUpWelcomesByNameAndSpeaksAfter450Ms) {
  state = std::make_unique<IxaMainScreenState>(navigation);
  state->start();
  // The welcome arrives through the real event loop, whereas the 450 ms before the speech runs on
  // the virtual timers advanced below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state->messages().isEmpty(); }, kHangBoundMs));
  const ChatMessage& welcome = state->messages().first();
  EXPECT_EQ(welcome.id, "welcome");
  EXPECT_EQ(welcome.text,
            "¡Hola, **Ana**! Soy **Ixa**, tu asistente inteligente de **Bodega Sol** en la sede **Centro**.\n\n"
            "Tengo el control de tu caja, punto de venta, inventario, clientes y reportes listos al instante. "
            "¿Qué deseas consultar hoy?");
  // The mascot already looks as if it is speaking while nothing has been spoken yet; the look does
  // not wait for the sound.
  EXPECT_EQ(state->mascotState(), MascotState::speaking);
  EXPECT_TRUE(services->spoken().isEmpty());
  timers->advance(449);
  EXPECT_TRUE(services->spoken().isEmpty());
  timers->advance(1);
  EXPECT_EQ(services->spoken(), QStringList{"Hola Ana, soy Ixa, tu asistente en Centro. ¿En qué te ayudo hoy?"});
  EXPECT_TRUE(state->isSpeaking());
}

// Follows one turn from end to end: sending, the waiting ticker, the reply with its card and
// speech, and the hold that finally returns the mascot to idle.
TEST_F(ScreenTest, TypedQuestionRunsFromSendToSpokenReply) {
  startScreen();
  // The reply's delay runs on real time, so the virtual clock can be moved through the waiting
  // phrases while the turn is still open.
  answerChat(QStringLiteral("Hoy llevas **S/ 420.50** en ventas."), 400);
  state->inputController()->setText(kQuestion);
  state->_sendMessage(kQuestion);

  EXPECT_TRUE(state->inputController()->text().isEmpty());
  // The order matters: earlier speech is silenced before the pop, and the thinking sound follows.
  EXPECT_EQ(services->calls.mid(0, 3), (QStringList{"stop-quiet", "pop", "thinking"}));
  ASSERT_TRUE(state->isProcessing());
  EXPECT_EQ(state->messages().last().text, kQuestion);
  EXPECT_EQ(state->messages().last().sender, MessageSender::user);
  EXPECT_EQ(state->processingPhrase(), "Estoy buscando lo que me solicitaste...");
  // Kept by value instead of naming a state, because the check is only that the first phrase
  // change leaves it alone.
  const MascotState first = state->mascotState();

  // The phrase moves every 2.6 s, the state every 5.2 s.
  timers->advance(2600);
  EXPECT_EQ(state->processingPhrase(), "Un momento, déjame encontrar dentro de Bodega Sol...");
  EXPECT_EQ(state->mascotState(), first);
  // Brings the wait to 5200 ms, so the second phrase change coincides with the first state change.
  timers->advance(2600);
  EXPECT_EQ(state->processingPhrase(), "¡Excelente! Ahorita me pongo a trabajar en ello...");
  EXPECT_EQ(state->mascotState(), MascotState::thinking);

  ASSERT_TRUE(waitIdleTurn());
  const ChatMessage& reply = state->messages().last();
  EXPECT_EQ(reply.sender, MessageSender::ixa);
  // The revision goes from 0 to 1 when the reply's card takes the screen; later tests read it to
  // see whether a card was shown or cleared.
  EXPECT_EQ(state->cardRevision(), 1);
  ASSERT_TRUE(state->featuredCard());
  EXPECT_EQ(state->featuredCard()->id, reply.cards.first().id);
  EXPECT_TRUE(state->processingPhrase().isEmpty());
  EXPECT_TRUE(state->isSpeaking());
  EXPECT_TRUE(state->isHoldActive());
  EXPECT_TRUE(services->calls.contains("success"));
  EXPECT_EQ(services->spoken(), QStringList{reply.voiceText()});
  // This is the state the reply chose. It must outlast both the ticker and the speech.
  const MascotState replyState = state->mascotState();

  // The ticker stopped with the reply.
  timers->advance(2600);
  EXPECT_EQ(state->mascotState(), replyState);
  // The hold ends while still speaking: the state stays until the speech ends, then holds 9.5 s more.
  timers->advance(7200);
  EXPECT_EQ(state->mascotState(), replyState);
  services->finishSpeech();
  EXPECT_FALSE(state->isSpeaking());
  EXPECT_EQ(state->mascotState(), replyState);
  // Stops 1 ms short of the new hold to show that it counts from the end of the speech and not
  // from the reply.
  timers->advance(9499);
  EXPECT_EQ(state->mascotState(), replyState);
  timers->advance(1);
  EXPECT_EQ(state->mascotState(), MascotState::idle);
}

TEST_F(ScreenTest, MutedReplyIsShownButNotSpoken) {
  startScreen();
  answerChat(QStringLiteral("Listo."));
  // Muting comes before the question, so the reply meets an already muted screen.
  state->_toggleMute();
  EXPECT_TRUE(state->isMuted());
  state->_sendMessage(kQuestion);
  // The turn has to be over before the checks, or the silence could simply mean that no reply had
  // come yet.
  ASSERT_TRUE(waitIdleTurn());
  EXPECT_FALSE(state->isSpeaking());
  EXPECT_TRUE(services->spoken().isEmpty());
}

TEST_F(ScreenTest, EmptyTextStartsNoTurnAndVoiceQuestionPlaysNoPop) {
  startScreen();
  answerChat(QStringLiteral("Listo."));
  state->_sendMessage(QString());
  // A turn id still at 0 shows that empty text is turned away before a turn is numbered.
  EXPECT_EQ(state->turnId(), 0);
  // The second argument marks the question as spoken by voice. It skips the pop and sets isVoice
  // on the message.
  state->_sendMessage(kQuestion, true);
  EXPECT_FALSE(services->calls.contains("pop"));
  EXPECT_TRUE(state->messages().last().isVoice);
  // Lets the open turn finish before the fixture is torn down.
  ASSERT_TRUE(waitIdleTurn());
}

TEST_F(ScreenTest, ASecondTextTakesTheScreenAndTheFirstsAnswerFollowsUnderItsWords) {
  startScreen();
  // The fake server repeats the question in its answer, so each answer can be matched to its text.
  // Only the first is delayed, which makes the second question's answer arrive first.
  backend.on(kAgent, QStringLiteral("agent_chat"), [](const FakeRequest& request) {
    const QString message = JsonValues::text(request.json(), {"message"});
    FakeReply reply = FakeReply::json(chatReply(QStringLiteral("Respuesta a ") + message));
    if (message.contains(QStringLiteral("primera"))) reply.delayMs = 300;
    return reply;
  });
  state->_sendMessage(QStringLiteral("la primera pregunta"));
  state->_sendMessage(QStringLiteral("la segunda pregunta"));
  ASSERT_TRUE(waitIdleTurn());
  // The turn on screen ends with the second answer, so the late one needs its own wait. Five
  // messages are the welcome, two questions and two answers.
  ASSERT_TRUE(QTest::qWaitFor([&] { return state->messages().size() == 5; }, kHangBoundMs));
  QStringList texts;
  for (const ChatMessage& message : state->messages()) texts << message.text;
  EXPECT_EQ(texts.mid(1, 2), (QStringList{"la primera pregunta", "la segunda pregunta"}));
  EXPECT_TRUE(texts[3].startsWith("Respuesta a la segunda pregunta")) << texts[3].toStdString();
  EXPECT_TRUE(texts[4].startsWith("Sobre tu mensaje «la primera pregunta»:")) << texts[4].toStdString();
  EXPECT_TRUE(texts[4].contains("Respuesta a la primera pregunta")) << texts[4].toStdString();
  // The screen keeps the answer of the text it shows.
  EXPECT_EQ(state->cardRevision(), 1);
  // Index 3 is the answer to the second question. The later answer at index 4 also came from the
  // server, but does not replace the card.
  EXPECT_EQ(state->featuredCard()->id, state->messages().at(3).cards.first().id);
}

TEST_F(ScreenTest, CancelStopsTheWaitResumesIdleLifeAfter9sAndTheAnswerFollowsUnderItsWords) {
  startScreen();
  answerChat(QStringLiteral("tarde"), 300);
  state->_sendMessage(kQuestion);
  // Forgets the sounds of sending, so the first two calls checked below belong to the cancel.
  services->calls.clear();
  // While a turn is being processed, the microphone button cancels the wait.
  state->_toggleMic();
  EXPECT_FALSE(state->isProcessing());
  EXPECT_EQ(state->mascotState(), MascotState::idle);
  EXPECT_EQ(services->calls.mid(0, 2), (QStringList{"stop", "pop"}));
  EXPECT_EQ(state->messages().last().text, kQuestion);
  // Cancelling does not discard the question at the server: its answer still arrives and is added
  // as a new message.
  ASSERT_TRUE(QTest::qWaitFor([&] { return state->messages().last().text != kQuestion; }, kHangBoundMs));
  const QString word = state->messages().last().text;
  EXPECT_TRUE(word.startsWith(QStringLiteral("Sobre tu mensaje «") + kQuestion + QStringLiteral("»:"))) << word.toStdString();
  EXPECT_TRUE(word.contains(QStringLiteral("tarde"))) << word.toStdString();
  // The late answer is text only. It neither puts a card on the screen nor is read aloud.
  EXPECT_EQ(state->cardRevision(), 0);
  EXPECT_FALSE(services->calls.contains("speak"));
  // The idle chain resumes 9 s later: that step asks for the mascot configuration.
  const qsizetype asked = backend.requestsFor(QStringLiteral("get_mascot_config")).size();
  timers->advance(8999);
  // Gives a request sent too early real time to reach the fake server, so an unchanged count means
  // that none was sent.
  QTest::qWait(50);
  EXPECT_EQ(backend.requestsFor(QStringLiteral("get_mascot_config")).size(), asked);
  timers->advance(1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return backend.requestsFor(QStringLiteral("get_mascot_config")).size() == asked + 1; }, kHangBoundMs));
}

TEST_F(ScreenTest, SignOutMidTurnClearsTheConversationAndDropsTheReply) {
  startScreen();
  answerChat(QStringLiteral("tarde"), 300);
  state->_sendMessage(kQuestion);
  // Sign-out is run to its end while the answer is still 300 ms away. Unlike a cancel, it leaves
  // no conversation for the answer to join.
  QCoro::waitFor(service().logout());
  EXPECT_TRUE(state->messages().isEmpty());
  EXPECT_EQ(state->cardRevision(), 0);
  EXPECT_FALSE(state->isProcessing());
  EXPECT_TRUE(services->calls.contains("stop-listening"));
  // Waits well past the reply's 300 ms, so the list is empty because the reply was dropped and not
  // because it is late.
  QTest::qWait(500);
  EXPECT_TRUE(state->messages().isEmpty());
}

// Replies that cannot be read aloud are still shown; the conversation says why, in plain words.
TEST_F(ScreenTest, SpeechThatIsUnavailableIsToldInTheConversation) {
  startScreen();
  const qsizetype before = state->messages().size();
  // By the time it has started, the screen must have put its handler here; the next line calls it
  // directly to play the part of the speech service.
  ASSERT_TRUE(services->tellSpeechUnavailable);
  services->tellSpeechUnavailable();
  ASSERT_EQ(state->messages().size(), before + 1);
  EXPECT_EQ(state->messages().last().sender, MessageSender::ixa);
  EXPECT_TRUE(state->messages().last().text.contains(QStringLiteral("no puedo leer mis respuestas en voz alta")));
}

// A switch removes the old company's card from the screen but keeps the conversation. The greeting
// is changed where it stands, so the message count stays the same.
TEST_F(ScreenTest, CompanySwitchClearsTheCardHoldsDownloadingAndSpeaksTheSwitch) {
  startScreen();
  answerChat(QStringLiteral("Listo."));
  state->_sendMessage(kQuestion);
  ASSERT_TRUE(waitIdleTurn());
  ASSERT_EQ(state->cardRevision(), 1);
  const qsizetype count = state->messages().size();
  // Clearing the calls also empties what spoken() returns. The final check, that a repeated choice
  // says nothing, relies on this.
  services->calls.clear();

  QCoro::waitFor(service().setCompany(shop(), QStringLiteral("Norte")));
  EXPECT_EQ(state->cardRevision(), 0);
  EXPECT_FALSE(state->featuredCard());
  EXPECT_TRUE(state->suppressCardPopup());
  EXPECT_EQ(state->messages().size(), count);
  EXPECT_EQ(state->mascotState(), MascotState::downloading);
  EXPECT_TRUE(services->calls.contains("success"));
  EXPECT_EQ(services->spoken().last(), "Listo, Ana. Cambiamos a Bodega Sol, sede Norte. ¿Qué deseas consultar?");
  // The greeting names where the assistant acts now.
  const auto welcome = std::find_if(state->messages().cbegin(), state->messages().cend(),
                                    [](const ChatMessage& message) { return message.id == QLatin1String("welcome"); });
  ASSERT_NE(welcome, state->messages().cend());
  EXPECT_TRUE(welcome->text.contains(QStringLiteral("en la sede **Norte**"))) << welcome->text.toStdString();
  // A requested 2.8 s hold lasts 9 s.
  services->finishSpeech();
  // The speech was ended first, because while it lasts the mascot would keep its state even after
  // the hold had run out.
  timers->advance(8999);
  EXPECT_EQ(state->mascotState(), MascotState::downloading);
  timers->advance(1);
  EXPECT_EQ(state->mascotState(), MascotState::idle);

  // The same company and establishment again is no switch.
  services->calls.clear();
  QCoro::waitFor(service().setCompany(shop(), QStringLiteral("Norte")));
  // Choosing the current company and establishment again must be recognised as no change, or the
  // user would hear the announcement twice.
  EXPECT_TRUE(services->spoken().isEmpty());
}

// A text sent in one company whose answer comes after the user moved to another is told under a
// line naming the company it was sent in: it takes none of the new company's screen, card,
// conversation or credits, and it is not sent again.
TEST_F(ScreenTest, AnAnswerAfterACompanySwitchNamesTheCompanyItWasSentIn) {
  // A second company with its own id, establishment name and establishment id, so that nothing in
  // it coincides with the first.
  CompanyInfo hardware;
  hardware.id = 12;
  hardware.name = QStringLiteral("Ferretería Luna");
  hardware.establishments = {QStringLiteral("Principal")};
  hardware.establishmentIds.insert(QStringLiteral("Principal"), 3);
  backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"),
             FakeReply::json({{"status", "ok"}, {"credits", {{"remaining", 500}, {"history", Json::array()}}}}));
  // Both cases switch company during the request. They differ in whether the user had already been
  // told that the turn was lost, which changes the line that introduces the answer.
  const struct {
    const char* name;
    // The turn was told as lost before the switch.
    bool toldLost;
    const char* starts;
  } cases[] = {
      {"running", false, "Sobre tu mensaje «abre la caja con 100», que enviaste en Bodega Sol (sede Centro):\n\n"},
      {"told lost", true,
       "📌 Llegó la respuesta a tu mensaje «abre la caja con 100», que enviaste en Bodega Sol (sede Centro), del que te "
       "dije que no sabía qué pasó: "},
  };
  startScreen();
  for (const auto& c : cases) {
    // Each case ends in the other company, so the next has to return to the first before it sends
    // anything.
    QCoro::waitFor(service().setCompany(shop(), QStringLiteral("Centro")));
    // Resets the request log so that the count at the end covers this case alone.
    backend.clearRequests();
    // The user moves to the other company while the text is at the server.
    backend.on(kAgent, QStringLiteral("agent_chat"), [&](const FakeRequest&) {
      // Moving the virtual clock 61 s ahead gets the turn told as lost while the request is still
      // open.
      if (c.toldLost) timers->advance(61000);
      // The switch is completed inside the request handler, so the answer is produced only after
      // the user has already moved.
      QCoro::waitFor(service().setCompany(hardware, QStringLiteral("Principal")));
      // The switch itself ends the wait on screen, before any answer exists.
      EXPECT_FALSE(state->isProcessing()) << c.name;
      return FakeReply::json(chatReply(QStringLiteral("Caja abierta con S/ 100.00.")));
    });
    state->_sendMessage(QStringLiteral("abre la caja con 100"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->messages().last().text.contains(QStringLiteral("Caja abierta")); },
                                kHangBoundMs))
        << c.name;
    // Copied, so the text checked is the one that ended the wait.
    const QString told = state->messages().last().text;
    EXPECT_TRUE(told.startsWith(QString::fromUtf8(c.starts))) << c.name << ": " << told.toStdString();
    EXPECT_EQ(state->cardRevision(), 0) << c.name;
    EXPECT_FALSE(state->featuredCard()) << c.name;
    // The agent service keeps its own last card and history besides the screen's. Both must stay
    // empty, or the next question in the new company would carry the old one's answer.
    EXPECT_FALSE(IxaAgentService::instance().lastDataCard) << c.name;
    EXPECT_TRUE(IxaAgentService::instance().history.isEmpty()) << c.name;
    // Every establishment's figures are 500: no debit of the answer lands on the new one's.
    EXPECT_EQ(service().profile().creditsBalance, 500) << c.name;
    // A single request shows that the text was not repeated. Repeating it could open the cash
    // register a second time.
    EXPECT_EQ(backend.requestsFor(QStringLiteral("agent_chat")).size(), 1) << c.name;
  }
}

TEST_F(ScreenTest, ChoreographyShowsTheTopicStateEvery8_5sWhileSpeaking) {
  startScreen();
  timers->advance(9500);  // the welcome speech's hold
  // The situation picks the topic state: with caja, the state shown in turn with speaking is
  // reading.
  BusinessContextService::instance().setSituation(QStringLiteral("caja"));
  QCoro::waitFor(services->speak(QStringLiteral("hola")));
  EXPECT_EQ(state->mascotState(), MascotState::speaking);
  timers->advance(8500);
  EXPECT_EQ(state->mascotState(), MascotState::reading);
  // The second period returns to speaking, so the two states alternate for as long as the speech
  // lasts.
  timers->advance(8500);
  EXPECT_EQ(state->mascotState(), MascotState::speaking);
}

TEST_F(ScreenTest, FileFromThePhoneCelebratesAndSpeaksUnlessMuted) {
  startScreen();
  ASSERT_TRUE(services->onFileReceived);
  ExportResult saved;
  saved.success = true;
  saved.fileName = QStringLiteral("Ventas.xlsx");
  // Muted on purpose: the message, the mascot, the status line and the success sound must still
  // come, and only the speech is left out.
  state->_toggleMute();
  // Calls the handler that the screen registered, as if a file had just arrived from the phone.
  services->onFileReceived(saved, QStringLiteral("Reporte Ejecutivo"));
  EXPECT_EQ(state->messages().last().text,
            "🖥️ **Excel recibido desde tu celular**: He dejado el archivo **Ventas.xlsx** (**Reporte Ejecutivo**) "
            "directamente en tu **Escritorio de " + RunningSystem::name() + "**.");
  EXPECT_EQ(state->mascotState(), MascotState::celebrating);
  // The status line names only the kind of file and its name; the report title appears just in the
  // message.
  EXPECT_EQ(state->statusText(), "🖥️ Excel guardado en tu Escritorio: Ventas.xlsx");
  EXPECT_TRUE(services->calls.contains("success"));
  EXPECT_TRUE(services->spoken().isEmpty());
}

TEST_F(ScreenTest, AFileThatFellBackToAnotherFolderIsAnnouncedWhereItIs) {
  startScreen();
  ASSERT_TRUE(services->onFileReceived);
  ExportResult saved;
  saved.success = true;
  saved.fileName = QStringLiteral("Ventas.pdf");
  // A filled fallback folder replaces the desktop wording in the message, the spoken text and the
  // status line.
  saved.fallbackFolder = QStringLiteral("/home/ana/Descargas");
  state->_toggleMute();
  services->onFileReceived(saved, QStringLiteral("Reporte Ejecutivo"));
  EXPECT_EQ(state->messages().last().text,
            "🖥️ **PDF recibido desde tu celular**: He dejado el archivo **Ventas.pdf** (**Reporte Ejecutivo**) "
            "en la carpeta **/home/ana/Descargas**.");
  // The spoken text shortens the path to its last part, Descargas, while the written message shows
  // it in full. It is stored with the message even though the screen is muted.
  EXPECT_EQ(state->messages().last().spokenText,
            "Listo, acabo de dejar el archivo PDF de Reporte Ejecutivo en la carpeta Descargas.");
  EXPECT_EQ(state->statusText(), "🖥️ PDF guardado en Descargas: Ventas.pdf");
}

TEST_F(ScreenTest, TeamNotificationFromFloatingModeReturnsFirstAndOpensWithoutGroupForZero) {
  // The outer optional tells whether the callback ran at all, and the inner one holds the group it
  // was given. One level could not tell "not opened" from "opened without a group".
  std::optional<std::optional<qint64>> opened;
  navigation.openTeamChat = [&](std::optional<qint64> group) { opened = group; };
  startScreen();
  services->floating = true;
  IxaTeamNotificationService::instance().onOpenChannelRequested(0);
  EXPECT_TRUE(services->calls.contains("exit-floating"));
  // Leaving floating mode is asked for at once, but the chat opens only 120 ms later, once the
  // timers are advanced.
  EXPECT_FALSE(opened);
  timers->advance(120);
  ASSERT_TRUE(opened);
  // Channel 0 means no particular group, so it arrives as an empty value and not as group 0.
  EXPECT_EQ(*opened, std::nullopt);
  IxaTeamNotificationService::instance().onOpenChannelRequested(4);
  // The second request opens its group with no clock advance, since there is no longer a floating
  // mode to leave.
  EXPECT_EQ(*opened, std::optional<qint64>(4));
}
