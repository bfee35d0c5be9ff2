// The program's test driver: off unless asked for, never replaces what is not a socket, finds what
// an operator sees by object name, refuses what an operator could not reach,
// and clicks, types, taps and answers message boxes.
#include "ui/Tavo.TestDriver.h"

#include "support/WaitUntil.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tavo;
using ::testing::HasSubstr;

namespace {

// Two windows with a button of the same name; the first one's button shows a
// modal question, its line edit takes a name, its table records taps.
class Screens {
public:
    // Builds both windows and shows them, so the driver's lookups see visible top-level widgets.
    // The dialog "Janela" and the plain widget "Outra" each own a button named BtnOk, so the bare
    // name matches twice.
    Screens()
    {
        janela.setObjectName(QStringLiteral("Janela"));
        auto* layout = new QVBoxLayout(&janela);
        nome = new QLineEdit(&janela);
        nome->setObjectName(QStringLiteral("EdtNome"));
        ok = new QPushButton(QStringLiteral("OK"), &janela);
        ok->setObjectName(QStringLiteral("BtnOk"));
        // A 2 by 2 grid whose cell texts join row and column, so cell (1,0) reads "10". The items
        // test compares against exactly these strings.
        grade = new QTableWidget(2, 2, &janela);
        grade->setObjectName(QStringLiteral("Grd"));
        grade->setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                grade->setItem(r, c, new QTableWidgetItem(QStringLiteral("%1%2").arg(r).arg(c)));
        layout->addWidget(nome);
        layout->addWidget(ok);
        layout->addWidget(grade);
        // Keeps the last clicked cell. It starts at {-1,-1}, so a tap that never arrives can't
        // match (1,1).
        QObject::connect(grade, &QTableWidget::cellClicked, [this](int r, int c) { tapped = {r, c}; });
        QObject::connect(ok, &QPushButton::clicked, [this] {
            // The box is created only when the button is clicked, and the fixture keeps it, so
            // tests can wait for it to appear and read clickedButton after the driver answers. Its
            // text takes the line edit's text at click time, e.g. "Confirma José?".
            box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Pergunta"),
                                                QStringLiteral("Confirma %1?").arg(nome->text()),
                                                QMessageBox::Yes | QMessageBox::No);
            box->setObjectName(QStringLiteral("TavoQuestionBox"));
            box->button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
            box->button(QMessageBox::No)->setText(QStringLiteral("Não"));
            // Application modality is what makes the driver refuse widgets in other windows while
            // the box is shown.
            box->setWindowModality(Qt::ApplicationModal);
            box->show();
        });
        janela.resize(400, 400);
        janela.show();

        outra.setObjectName(QStringLiteral("Outra"));
        auto* outroOk = new QPushButton(QStringLiteral("OK"), &outra);
        outroOk->setObjectName(QStringLiteral("BtnOk"));
        // Counts clicks on the second window's button, so a test can prove a click only went
        // through once the modal box was gone.
        QObject::connect(outroOk, &QPushButton::clicked, [this] { ++outraClicks; });
        outra.show();
    }

    QDialog janela;
    QWidget outra;
    QLineEdit* nome;
    QPushButton* ok;
    QTableWidget* grade;
    std::unique_ptr<QMessageBox> box;
    std::pair<int, int> tapped{-1, -1};
    int outraClicks = 0;
};

// Builds a JSON request from key/value pairs in the given order. A repeated key keeps its later
// value, because insert replaces.
QJsonObject request(std::initializer_list<std::pair<QString, QJsonValue>> fields)
{
    QJsonObject out;
    for (const auto& [key, value] : fields)
        out.insert(key, value);
    return out;
}

} // namespace

TEST(TestDriver, IsOffUnlessTheEnvironmentNamesASocket)
{
    // With the variable unset, StartFromEnvironment must not start a driver and returns null.
    qunsetenv(TTavoTestDriver::EnvironmentVariable);
    EXPECT_EQ(TTavoTestDriver::StartFromEnvironment(), nullptr);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("driver"));
    // The variable holds the socket path, and the driver listens there, in a temporary folder so
    // nothing outside the test is touched.
    qputenv(TTavoTestDriver::EnvironmentVariable, path.toUtf8());
    std::unique_ptr<TTavoTestDriver> driver(TTavoTestDriver::StartFromEnvironment());
    // Unset at once, so later tests and cases start without a driver path in the environment.
    qunsetenv(TTavoTestDriver::EnvironmentVariable);
    ASSERT_NE(driver, nullptr);

    // One request and its answer over the socket, matched by id.
    QLocalSocket client;
    client.connectToServer(path);
    ASSERT_TRUE(test::waitUntil([&] { return client.state() == QLocalSocket::ConnectedState; }));
    // Two lines in one write: a valid ping carrying id 7, then a line that is not JSON. Each line
    // gets its own answer line, in the same order.
    client.write("{\"cmd\":\"ping\",\"id\":7}\nnot json\n");
    // Waits until both answer lines have arrived. peek leaves the bytes in the buffer, so counting
    // two newlines consumes nothing before the two readLine calls.
    ASSERT_TRUE(test::waitUntil([&] {
        QCoreApplication::processEvents();
        return client.bytesAvailable() > 0 && client.canReadLine() &&
               client.peek(4096).count('\n') >= 2;
    }));
    const QJsonObject pong = QJsonDocument::fromJson(client.readLine()).object();
    EXPECT_EQ(pong.value(QStringLiteral("ok")), QJsonValue(true));
    EXPECT_EQ(pong.value(QStringLiteral("id")), QJsonValue(7));
    const QJsonObject refused = QJsonDocument::fromJson(client.readLine()).object();
    EXPECT_EQ(refused.value(QStringLiteral("ok")), QJsonValue(false));
    EXPECT_THAT(refused.value(QStringLiteral("error")).toString().toStdString(), HasSubstr("not a JSON object"));
}

TEST(TestDriver, RefusesAPathThatExistsAndIsNoSocketAndLeavesItAsItIs)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("TavoPDV.db"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("dados do terminal");
    }
    struct Case {
        const char* name;
        QString path;
    };
    const QString folder = dir.filePath(QStringLiteral("pasta"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString link = dir.filePath(QStringLiteral("atalho"));
    ASSERT_TRUE(QFile::link(target, link));
    // Three kinds of existing path that are not sockets: a plain file, a directory and a symbolic
    // link to the file.
    const Case cases[] = {
        {"a file", target},
        {"a folder", folder},
        {"a link to a file", link},
    };
    // Each path is tried directly through Listen and again through the environment variable, and
    // both routes must refuse.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTavoTestDriver driver;
        QString error;
        EXPECT_FALSE(driver.Listen(c.path, &error));
        EXPECT_THAT(error.toStdString(), HasSubstr("exists and is not a socket"));
        qputenv(TTavoTestDriver::EnvironmentVariable, c.path.toUtf8());
        EXPECT_EQ(TTavoTestDriver::StartFromEnvironment(), nullptr);
        qunsetenv(TTavoTestDriver::EnvironmentVariable);
    }
    // After every attempt the file keeps its bytes, the folder is still a folder and the link
    // still a link, so no refusal removed or replaced anything.
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("dados do terminal"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    // The socket a driver that died left behind is replaced.
    const QString socketPath = dir.filePath(QStringLiteral("driver"));
    // Binding a raw Unix socket and closing it without unlinking leaves a socket file on disk, the
    // same leftover a crashed driver would leave.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(stale, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(socketPath);
    // sun_path must hold the encoded path plus a terminating zero, which the zero-filled address
    // supplies. A longer temporary path fails here instead of binding a cut-off name.
    ASSERT_LT(static_cast<std::size_t>(encoded.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, encoded.constData(), static_cast<std::size_t>(encoded.size()));
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(stale);
    TTavoTestDriver driver;
    QString error;
    EXPECT_TRUE(driver.Listen(socketPath, &error)) << error.toStdString();
}

TEST(TestDriver, FindsClicksTypesAndAnswersAsAnOperatorWould)
{
    Screens screens;
    TTavoTestDriver driver;

    // Polling something that is not there is an answer, not an error.
    QJsonObject answer = driver.Handle(request({{"cmd", "get"}, {"name", "BtnNada"}}));
    EXPECT_EQ(answer.value(QStringLiteral("ok")), QJsonValue(true));
    EXPECT_EQ(answer.value(QStringLiteral("found")), QJsonValue(false));

    // The same name in two windows needs the window's name.
    answer = driver.Handle(request({{"cmd", "click"}, {"name", "BtnOk"}}));
    EXPECT_EQ(answer.value(QStringLiteral("ok")), QJsonValue(false));
    EXPECT_THAT(answer.value(QStringLiteral("error")).toString().toStdString(), HasSubstr("Janela/BtnOk"));

    // type sets the line edit's text and echoes the resulting text back in the answer.
    answer = driver.Handle(request({{"cmd", "type"}, {"name", "EdtNome"}, {"text", "José"}}));
    EXPECT_EQ(answer.value(QStringLiteral("text")), QJsonValue(QStringLiteral("José")));
    EXPECT_EQ(screens.nome->text(), QStringLiteral("José"));

    // A disabled button cannot be clicked.
    screens.ok->setEnabled(false);
    answer = driver.Handle(request({{"cmd", "click"}, {"name", "Janela/BtnOk"}}));
    EXPECT_THAT(answer.value(QStringLiteral("error")).toString().toStdString(), HasSubstr("disabled"));
    screens.ok->setEnabled(true);

    // The qualified "window/widget" name picks the first window's button. The click opens the
    // question box, which may not be visible yet when Handle returns, hence the wait.
    answer = driver.Handle(request({{"cmd", "click"}, {"name", "Janela/BtnOk"}}));
    EXPECT_EQ(answer.value(QStringLiteral("ok")), QJsonValue(true));
    ASSERT_TRUE(test::waitUntil([&] { return screens.box && screens.box->isVisible(); }));

    // The message box is listed with its text and buttons, and nothing behind it can be reached.
    answer = driver.Handle(request({{"cmd", "windows"}}));
    EXPECT_EQ(answer.value(QStringLiteral("modal")), QJsonValue(QStringLiteral("TavoQuestionBox")));
    bool listed = false;
    for (const QJsonValue& window : answer.value(QStringLiteral("windows")).toArray())
        if (window[QStringLiteral("name")] == QStringLiteral("TavoQuestionBox")) {
            listed = true;
            EXPECT_EQ(window[QStringLiteral("text")], QStringLiteral("Confirma José?"));
            EXPECT_EQ(window[QStringLiteral("buttons")].toArray().size(), 2);
        }
    EXPECT_TRUE(listed);
    // While the box is modal, the second window's button is refused. The error names the box and
    // quotes its text, so a failing caller can see what is blocking it.
    answer = driver.Handle(request({{"cmd", "click"}, {"name", "Outra/BtnOk"}}));
    EXPECT_THAT(answer.value(QStringLiteral("error")).toString().toStdString(),
                HasSubstr("behind the modal window \"TavoQuestionBox\" (Confirma José?)"));

    // With "contains", answer first checks the box text. On a mismatch it refuses and shows the
    // actual text "Confirma José?".
    answer = driver.Handle(request({{"cmd", "answer"}, {"button", "Sim"}, {"contains", "Nada disso"}}));
    EXPECT_THAT(answer.value(QStringLiteral("error")).toString().toStdString(), HasSubstr("Confirma José?"));
    // When the text matches, the button labelled "Sim" is clicked and the box text is returned.
    answer = driver.Handle(request({{"cmd", "answer"}, {"button", "Sim"}, {"contains", "Confirma"}}));
    EXPECT_EQ(answer.value(QStringLiteral("text")), QJsonValue(QStringLiteral("Confirma José?")));
    ASSERT_TRUE(test::waitUntil([&] { return screens.box->clickedButton() != nullptr; }));
    EXPECT_EQ(screens.box->clickedButton()->text(), QStringLiteral("Sim"));
    // Hiding the box ends the modality, so the next click can reach the other window.
    screens.box->hide();

    answer = driver.Handle(request({{"cmd", "click"}, {"name", "Outra/BtnOk"}}));
    EXPECT_EQ(answer.value(QStringLiteral("ok")), QJsonValue(true));
    EXPECT_TRUE(test::waitUntil([&] { return screens.outraClicks == 1; }));
}

TEST(TestDriver, ReadsAndTapsItemViewsAndListsVisibleWidgets)
{
    Screens screens;
    TTavoTestDriver driver;

    // items returns the header labels as columns and the cell texts row by row.
    QJsonObject answer = driver.Handle(request({{"cmd", "items"}, {"name", "Grd"}}));
    EXPECT_EQ(answer.value(QStringLiteral("columns")).toArray(), (QJsonArray{"A", "B"}));
    EXPECT_EQ(answer.value(QStringLiteral("rows")).toArray(), (QJsonArray{QJsonArray{"00", "01"}, QJsonArray{"10", "11"}}));

    // A column can be given by its header label. "B" resolves to column 1, so this tap emits
    // cellClicked(1, 1).
    answer = driver.Handle(request({{"cmd", "tap"}, {"name", "Grd"}, {"row", 1}, {"column", "B"}}));
    EXPECT_EQ(answer.value(QStringLiteral("ok")), QJsonValue(true)) << answer.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return screens.tapped == std::make_pair(1, 1); }));
    // Row 5 lies outside the 2-row grid, so the tap is refused and the error names the cell as
    // given: 5, 0.
    answer = driver.Handle(request({{"cmd", "tap"}, {"name", "Grd"}, {"row", 5}, {"column", 0}}));
    EXPECT_THAT(answer.value(QStringLiteral("error")).toString().toStdString(), HasSubstr("no cell 5, 0"));

    // widgets lists the named widgets inside the window "Janela".
    answer = driver.Handle(request({{"cmd", "widgets"}, {"in", "Janela"}}));
    QStringList names;
    for (const QJsonValue& widget : answer.value(QStringLiteral("widgets")).toArray())
        names << widget[QStringLiteral("name")].toString();
    EXPECT_TRUE(names.contains(QStringLiteral("EdtNome")));
    EXPECT_TRUE(names.contains(QStringLiteral("Grd")));
    // Once hidden, the line edit must not appear anywhere in the serialized answer.
    screens.nome->hide();
    answer = driver.Handle(request({{"cmd", "widgets"}, {"in", "Janela"}}));
    EXPECT_FALSE(QJsonDocument(answer).toJson().contains("EdtNome")) << "hidden widgets are not listed";
}
