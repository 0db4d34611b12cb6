// The program run as a batch job: pavona --run against a scratch SAMPLE database, checked
// by its exit status, its progress lines and the files it writes.

#include "app/batch_run.h"
#include "printing.h"
#include "tests/process_groups.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <array>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString program = QStringLiteral(PAVONA_BIN_DIR "/pavona");

// Statement rows are separated by comments; " " lines separate blocks.
const char *const kScript = "/* {h1} Batch test */\n"
                            " \n"
                            "/*\n"
                            "  A query, a failure, an empty result, a chart and a spool.\n"
                            "*/\n"
                            " \n"
                            "SELECT LAST_NAME FROM EMPLOYEE WHERE DEPT_ID = '&dept'\n"
                            "  ORDER BY LAST_NAME;\n"
                            " \n"
                            "/* {h2} Failure */\n"
                            " \n"
                            "SELECT * FROM NO_SUCH_TABLE;\n"
                            " \n"
                            "/* {h2} Empty */\n"
                            " \n"
                            "SELECT * FROM EMPLOYEE WHERE 1 = 0;\n"
                            " \n"
                            "/* {h2} Chart */\n"
                            " \n"
                            "PLOT TITLE 'Payroll' X1 100 X2 250 L1 'Before' L2 'After';\n"
                            " \n"
                            "/* {h2} Spool */\n"
                            " \n"
                            "SPOOL spooled.txt;\n"
                            "SELECT DEPT_ID FROM DEPARTMENT ORDER BY DEPT_ID;\n"
                            "SPOOL OFF;\n";

struct Outcome {
    int status = -1;
    QStringList errorLines;
    QString output;
};

class BatchRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = std::make_unique<QTemporaryDir>();
        const QString catalog = scratch->path() + "/data/pavona/databases";
        ASSERT_TRUE(QDir().mkpath(catalog));
        QFile sample(QStringLiteral(PAVONA_SOURCE_DIR "/samples/sample.sql"));
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(catalog + "/SAMPLE.db").constData(), &db),
                  SQLITE_OK);
        const int rc = sqlite3_exec(db, sample.readAll().constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK);
    }
    static void TearDownTestSuite() { scratch.reset(); }

    void SetUp() override {
        work = scratch->path() + "/work-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(QDir().mkpath(work));
        write("batch.norq", kScript);
    }

    void write(const QString &name, const QByteArray &text) {
        QFile file(work + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    QString read(const QString &name) const {
        QFile file(work + "/" + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    Outcome run(const QStringList &arguments, const QByteArray &input = {}) const {
        QProcess process;
        start(process, arguments, input);
        return finish(process);
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", scratch->path() + "/data");
        environment.insert("XDG_CONFIG_HOME", scratch->path() + "/config");
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        for (const auto &[name, value] : environmentChanges.asKeyValueRange())
            environment.insert(name, value);
        return environment;
    }

    void start(QProcess &process, const QStringList &arguments,
               const QByteArray &input = {}) const {
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(work);
        process.start(program, arguments);
        process.write(input);
        process.closeWriteChannel(); // standard input is a pipe, not a terminal
    }

    static Outcome finish(QProcess &process) {
        Outcome outcome;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return outcome;
        }
        outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        outcome.errorLines =
            QString::fromLocal8Bit(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        outcome.output = QString::fromLocal8Bit(process.readAllStandardOutput());
        return outcome;
    }

    static QStringList progressLines(const Outcome &outcome) {
        return outcome.errorLines.filter(QRegularExpression("^\\[\\d+/\\d+\\] "));
    }

    static inline std::unique_ptr<QTemporaryDir> scratch;
    QString work;
    QHash<QString, QString> environmentChanges;
};

// Each text is found after the one before it.
bool inOrder(const QString &text, const QStringList &parts, QString *missing) {
    qsizetype from = 0;
    for (const QString &part : parts) {
        const qsizetype at = text.indexOf(part, from);
        if (at < 0) {
            *missing = part;
            return false;
        }
        from = at + part.size();
    }
    return true;
}

TEST_F(BatchRun, RunsEveryRowReportsEachAndExportsThePageWithOutputsUnderTheirStatements) {
    const Outcome outcome =
        run({"--run", "batch.norq", "--define", "dept=A01", "--export", "report.htm"});
    EXPECT_EQ(outcome.status, 1) << outcome.errorLines.join('\n').toStdString();
    const QStringList progress = progressLines(outcome);
    ASSERT_EQ(progress.size(), 5) << outcome.errorLines.join('\n').toStdString();
    EXPECT_TRUE(progress[0].startsWith("[1/5] SELECT LAST_NAME FROM EMPLOYEE WHERE DEPT_ID = "))
        << progress[0];
    EXPECT_TRUE(progress[0].contains(" ... 7 record(s) selected. (")) << progress[0];
    EXPECT_TRUE(progress[1].startsWith("[2/5] SELECT * FROM NO_SUCH_TABLE; ... FAILED: "))
        << progress[1];
    EXPECT_TRUE(progress[1].contains("NO_SUCH_TABLE")) << progress[1];
    EXPECT_TRUE(progress[2].contains(" ... No records found. (")) << progress[2];
    EXPECT_TRUE(progress[3].startsWith("[4/5] PLOT ")) << progress[3];
    EXPECT_FALSE(progress[3].contains("FAILED")) << progress[3];
    EXPECT_TRUE(progress[4].startsWith("[5/5] SPOOL spooled.txt;")) << progress[4];
    EXPECT_TRUE(outcome.errorLines.contains("pavona: exported to report.htm"));

    // The spooled query wrote its rows to the working folder.
    QString missing;
    EXPECT_TRUE(inOrder(read("spooled.txt"), {"A01", "B02", "E05"}, &missing)) << missing;

    // The statement as it ran, the variable's value in its place; the picture relative.
    const QString page = read("report.htm");
    EXPECT_TRUE(inOrder(page,
                        {"<html>",
                         "<style",
                         "<h1>Batch test</h1>",
                         "<pre>",
                         "SELECT LAST_NAME FROM EMPLOYEE WHERE DEPT_ID = 'A01'",
                         "<pre class='output'>",
                         "Abend",
                         "Zorn",
                         "7 record(s) selected.",
                         "<h2>Failure</h2>",
                         "SELECT * FROM NO_SUCH_TABLE;",
                         "<pre class='output'>",
                         "no such table: NO_SUCH_TABLE",
                         "<h2>Empty</h2>",
                         "<pre class='output'>",
                         "No records found.",
                         "<h2>Chart</h2>",
                         "PLOT TITLE",
                         "<img src=\"report-1.bmp\">",
                         "<h2>Spool</h2>",
                         "SPOOL OFF;",
                         "</html>"},
                        &missing))
        << "missing or out of place: " << missing.toStdString() << "\n"
        << page.toStdString();
    // The chart is a picture file beside the page.
    const QImage chart(work + "/report-1.bmp");
    EXPECT_FALSE(chart.isNull());
    EXPECT_GT(chart.width(), 50);
    int drawn = 0;
    for (int y = 0; y < chart.height(); y += 2)
        for (int x = 0; x < chart.width(); x += 2)
            drawn += chart.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    EXPECT_GT(drawn, 100) << "the chart picture is blank";

    // The same run exported as text, with failures allowed.
    const Outcome tolerant = run({"--run", "batch.norq", "--define", "dept=A01", "--allow-errors",
                                  "--export", "report.txt"});
    EXPECT_EQ(tolerant.status, 0);
    EXPECT_EQ(progressLines(tolerant).size(), 5);
    const QString text = read("report.txt");
    EXPECT_TRUE(inOrder(text,
                        {"Batch test", "SELECT LAST_NAME FROM EMPLOYEE", "Abend", "Zorn",
                         "7 record(s) selected.", "Failure", "SELECT * FROM NO_SUCH_TABLE",
                         "no such table: NO_SUCH_TABLE", "Empty", "No records found.", "Chart",
                         "PLOT TITLE", "Spool", "SPOOL OFF;"},
                        &missing))
        << "missing or out of place: " << missing << "\n"
        << text;
    EXPECT_FALSE(text.contains("<pre")) << "text, not HTML";
}

TEST_F(BatchRun, TextExportAndAVariableNobodyCanBeAskedFor) {
    const Outcome outcome = run({"--run", "batch.norq", "--export", "report", "--format", "text"});
    EXPECT_EQ(outcome.status, 1);
    const QStringList progress = progressLines(outcome);
    ASSERT_EQ(progress.size(), 5) << outcome.errorLines.join('\n').toStdString();
    EXPECT_TRUE(progress[0].contains(
        "FAILED: Variable DEPT has no value and standard input is not a terminal: pass "
        "--define DEPT=VALUE, or --no-substitution when &DEPT is data."))
        << progress[0];

    const QString text = read("report");
    QString missing;
    EXPECT_TRUE(inOrder(text,
                        {"Batch test", "SELECT LAST_NAME FROM EMPLOYEE",
                         "Variable DEPT has no value", "Failure", "SELECT * FROM NO_SUCH_TABLE",
                         "no such table", "Empty", "No records found.", "Chart", "Spool"},
                        &missing))
        << "missing or out of place: " << missing.toStdString() << "\n"
        << text.toStdString();
    // The query with the hole never ran: no rows of department A01 anywhere.
    EXPECT_FALSE(text.contains("Abend")) << text.toStdString();
    EXPECT_FALSE(text.contains("<pre")) << "text, not HTML";
}

TEST_F(BatchRun, OnATerminalTheMissingValueIsAskedFor) {
    // script(1) gives the program a terminal and passes our standard input to it.
    const QString terminal = QStandardPaths::findExecutable("script");
    if (terminal.isEmpty()) GTEST_SKIP() << "script(1) is not installed";
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", scratch->path() + "/data");
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(work);
    process.start(terminal,
                  {"-qec", program + " --run batch.norq --export asked.txt", "/dev/null"});
    ASSERT_TRUE(process.waitForStarted());
    process.write("A01\n");
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString seen = QString::fromLocal8Bit(process.readAll());
    EXPECT_TRUE(seen.contains("Enter value for dept: ")) << seen;
    EXPECT_TRUE(seen.contains("[1/5] SELECT LAST_NAME") && seen.contains("7 record(s) selected."))
        << seen;
    EXPECT_TRUE(read("asked.txt").contains("Abend"));
}

TEST_F(BatchRun, SucceedsWhenEveryStatementDoesAndEmptyResultsCountAsSuccess) {
    write("fine.norq", "/* {h1} Fine */\n"
                       " \n"
                       "DEFINE who = 'Zorn';\n"
                       " \n"
                       "/* {h2} Found */\n"
                       " \n"
                       "SELECT FIRST_NAME FROM EMPLOYEE WHERE LAST_NAME = '&who';\n"
                       " \n"
                       "/* {h2} None */\n"
                       " \n"
                       "SELECT * FROM EMPLOYEE WHERE LAST_NAME = 'Nobody';\n");
    const Outcome outcome = run({"--run", "fine.norq", "--database", "sample"});
    EXPECT_EQ(outcome.status, 0) << outcome.errorLines.join('\n').toStdString();
    const QStringList progress = progressLines(outcome);
    ASSERT_EQ(progress.size(), 3);
    EXPECT_TRUE(progress[1].contains("1 record(s) selected.")) << progress[1];
    EXPECT_TRUE(progress[2].contains("No records found.")) << progress[2];
    EXPECT_EQ(outcome.errorLines.filter("pavona: 3 statement(s), 0 failed (").size(), 1);

    // An empty script runs nothing and succeeds.
    write("empty.norq", "");
    const Outcome empty = run({"--run", "empty.norq", "--export", "empty.txt"});
    EXPECT_EQ(empty.status, 0) << empty.errorLines.join('\n').toStdString();
    EXPECT_TRUE(progressLines(empty).isEmpty());
    EXPECT_TRUE(QFile::exists(work + "/empty.txt"));
}

TEST_F(BatchRun, WhatStopsARunBeforeItStartsExitsWithTwoAndOneLine) {
    const auto expectStop = [this](const QStringList &arguments, const QString &text) {
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments.join(' ').toStdString();
        ASSERT_FALSE(outcome.errorLines.isEmpty()) << arguments.join(' ').toStdString();
        EXPECT_TRUE(outcome.errorLines[0].startsWith("pavona: ")) << outcome.errorLines[0];
        EXPECT_TRUE(outcome.errorLines[0].contains(text)) << outcome.errorLines[0];
        EXPECT_TRUE(progressLines(outcome).isEmpty());
    };
    expectStop({"--run", "missing.norq"}, "cannot read script 'missing.norq': no such file");
    expectStop({"--run", "."}, "it is a folder");
    expectStop({"--run", "batch.norq", "--database", "NOPE"}, "cannot connect to NOPE");
    expectStop({"--run", "batch.norq", "--export", "no-such-folder/report.htm"}, "folder");
    expectStop({"--run", "batch.norq", "--bogus"}, "bogus");
    expectStop({"--run", "batch.norq", "--export", "report.pdf"}, "--format");
    expectStop({"--run", "batch.norq", "--export", "./batch.norq", "--format", "text"},
               "it is the script being run");
    // Nothing ran: the spool file of the last row was never written.
    EXPECT_FALSE(QFile::exists(work + "/spooled.txt"));

    const Outcome usage = run({"--database"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(usage.errorLines.contains("Try 'pavona --help'."));
}

TEST_F(BatchRun, AnExportThatCannotBeWrittenExitsWithTwo) {
    write("short.norq", "SELECT 1 FROM EMPLOYEE;\n");
    // A device and a pipe are written as they are; nothing reads this pipe, which must not
    // hold the run for ever.
    const QString fifo = work + "/pipe.txt";
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const auto &[target, reason] :
         {std::pair{QStringLiteral("/dev/full"), QStringLiteral("No space left on device")},
          std::pair{fifo, QStringLiteral("No program reads the pipe")}}) {
        const Outcome outcome =
            run({"--run", "short.norq", "--export", target, "--format", "text"});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_TRUE(
            outcome.errorLines.contains("pavona: cannot write export '" + target + "': " + reason))
            << outcome.errorLines.join('\n');
    }
    EXPECT_FALSE(QFileInfo(fifo).isFile());

    // A script of few lines over the byte limit is refused for its size.
    write("huge.norq", QByteArray("VALUES 1;\n").repeated(4001));
    ASSERT_TRUE(QFile::resize(work + "/huge.norq", 200 * 1024 * 1024));
    const Outcome huge = run({"--run", "huge.norq", "--export", "huge.txt"});
    EXPECT_EQ(huge.status, 2);
    EXPECT_TRUE(huge.errorLines.value(0).startsWith("pavona: script 'huge.norq' is larger than "
                                                    "64 MB, more than a document can hold"))
        << huge.errorLines.join('\n');
}

TEST_F(BatchRun, RunsAtOnceInOneFolderKeepTheirWorkFilesApart) {
    // The work folders go under a runtime folder of the test's own, to be seen removed.
    const QString runtime = scratch->path() + "/runtime";
    ASSERT_TRUE(QDir().mkpath(runtime));
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    constexpr int kRuns = 4, kPlans = 6;
    std::array<QProcess, kRuns> processes;
    for (int r = 0; r < kRuns; ++r) {
        QByteArray script;
        for (int p = 0; p < kPlans; ++p)
            script += QStringLiteral("SHOWPLAN SELECT LAST_NAME FROM EMPLOYEE AS RUN%1PLAN%2;\n")
                          .arg(r)
                          .arg(p)
                          .toUtf8();
        write(QStringLiteral("plans%1.norq").arg(r), script);
    }
    for (int r = 0; r < kRuns; ++r)
        start(processes[r], {"--run", QStringLiteral("plans%1.norq").arg(r), "--export",
                             QStringLiteral("plans%1.txt").arg(r), "--format", "text"});
    for (int r = 0; r < kRuns; ++r) {
        const Outcome outcome = finish(processes[r]);
        EXPECT_EQ(outcome.status, 0) << outcome.errorLines.join('\n');
        const QString exported = read(QStringLiteral("plans%1.txt").arg(r));
        for (int p = 0; p < kPlans; ++p)
            EXPECT_TRUE(exported.contains(QStringLiteral("RUN%1PLAN%2").arg(r).arg(p)))
                << r << ' ' << p << '\n'
                << exported.toStdString();
        EXPECT_EQ(exported.count(QRegularExpression("RUN\\dPLAN")),
                  exported.count(QStringLiteral("RUN%1PLAN").arg(r)));
    }
    qputenv("XDG_RUNTIME_DIR", previous);
    if (previous.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(QDir(work).entryList({"NORQ*", "JSON.*"}, QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(runtime).isEmpty());
}

TEST_F(BatchRun, RunsAgainstAnOdbcDataSource) {
    const QString dsn = qEnvironmentVariable("PAVONA_TEST_PG_DSN");
    if (dsn.isEmpty()) GTEST_SKIP() << "PAVONA_TEST_PG_DSN names no PostgreSQL data source";
    write("server.norq", "/* {h1} On the server */\n"
                         " \n"
                         "DROP TABLE IF EXISTS batch_t;\n"
                         "CREATE TABLE batch_t (id INTEGER, name VARCHAR(10));\n"
                         "INSERT INTO batch_t VALUES (1, 'one'), (2, 'two');\n"
                         " \n"
                         "/* {h2} Read back */\n"
                         " \n"
                         "SELECT name FROM batch_t WHERE id >= &low ORDER BY id;\n");
    const Outcome outcome = run({"--run", "server.norq", "--database", dsn, "--user", "postgres",
                                 "--define", "low=1", "--export", "server.txt"});
    EXPECT_EQ(outcome.status, 0) << outcome.errorLines.join('\n');
    const QStringList progress = progressLines(outcome);
    ASSERT_EQ(progress.size(), 2) << outcome.errorLines.join('\n');
    EXPECT_TRUE(progress[1].contains("2 record(s) selected.")) << progress[1];
    QString missing;
    EXPECT_TRUE(inOrder(read("server.txt"), {"Read back", "one", "two"}, &missing)) << missing;

    // The server is asked to cancel a statement that outlives the limit.
    write("sleepy.norq", "/* {h1} Sleepy */\n"
                         " \n"
                         "SELECT pg_sleep(30);\n"
                         " \n"
                         "/* {h2} After */\n"
                         " \n"
                         "SELECT name FROM batch_t WHERE id = 2;\n");
    const Outcome slow =
        run({"--run", "sleepy.norq", "--database", dsn, "--user", "postgres", "--timeout", "1"});
    EXPECT_EQ(slow.status, 1) << slow.errorLines.join('\n');
    const QStringList lines = progressLines(slow);
    ASSERT_EQ(lines.size(), 2) << slow.errorLines.join('\n');
    EXPECT_TRUE(lines[0].contains("FAILED: Stopped: the statement ran longer than the limit of 1"))
        << lines[0];
    EXPECT_TRUE(lines[1].contains("1 record(s) selected.")) << lines[1];
}

// A path is an SQLite file, opened as it is (its journal mode kept) and never created;
// &database says the path as written.
TEST_F(BatchRun, APathConnectsToAnSqliteFileThatMustExist) {
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(work + "/shop.db").constData(), &db), SQLITE_OK);
    const QByteArray setup = "CREATE TABLE item (name TEXT); INSERT INTO item VALUES ('kettle');"
                             "VACUUM INTO '" +
                             QFile::encodeName(work) + "/other.sqlite';";
    ASSERT_EQ(sqlite3_exec(db, setup.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    write("shop.norq", ("PROMPT on &database\n \n/**/\n \nSELECT name FROM item;\n \n/**/\n \n"
                        "CREATE TABLE made (id INTEGER);\n \n/**/\n \nCONNECT TO " +
                        work + "/other.sqlite;\n \n/**/\n \nSELECT count(*) AS n FROM item;\n")
                           .toUtf8());
    const Outcome outcome =
        run({"--run", "shop.norq", "--database", "./shop.db", "--export", "shop.txt"});
    EXPECT_EQ(outcome.status, 0) << outcome.errorLines.join('\n');
    const QString text = read("shop.txt");
    QString missing;
    EXPECT_TRUE(
        inOrder(text, {"on ./shop.db", "kettle", "Connected to Database: " + work, "1"}, &missing))
        << missing << "\n"
        << text;
    EXPECT_FALSE(QFile::exists(work + "/shop.db-wal"));
    // The user's own file keeps the schema as written: no checks of the catalog's types.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(work + "/shop.db").constData(), &db), SQLITE_OK);
    sqlite3_stmt *schema = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = 'made'", -1,
                                 &schema, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(schema), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(schema, 0)),
                 "CREATE TABLE made (id INTEGER)");
    sqlite3_finalize(schema);
    sqlite3_close(db);

    for (const QString &name : QStringList{"./missing.db", "missing.sqlite", work + "/gone/x.db"}) {
        const Outcome absent = run({"--run", "shop.norq", "--database", name});
        EXPECT_EQ(absent.status, 2) << name;
        EXPECT_TRUE(absent.errorLines.value(0).contains("does not exist"))
            << absent.errorLines.join('\n');
        EXPECT_FALSE(QFile::exists(QDir(work).absoluteFilePath(name))) << name;
    }
}

// Without a driver for the server, or without the driver manager, the message says which
// package to install; a password never shows, in progress lines, errors or exports.
TEST_F(BatchRun, ServerFormsNameWhatIsMissingAndNeverShowThePassword) {
    write("odbcinst.ini", "");
    environmentChanges.insert("ODBCSYSINI", work);
    const auto firstLine = [this](const QString &database) {
        const Outcome outcome = run({"--run", "batch.norq", "--database", database});
        EXPECT_EQ(outcome.status, 2) << database;
        return outcome.errorLines.join('\n');
    };
    const QString postgres = firstLine("postgresql://ann:Pw0rdX@127.0.0.1:1/shop");
    EXPECT_TRUE(postgres.contains("install the package odbc-postgresql")) << postgres;
    EXPECT_TRUE(postgres.contains("postgresql://ann:********@127.0.0.1:1/shop")) << postgres;
    EXPECT_TRUE(firstLine("mysql://ann@db.example/shop").contains("odbc-mariadb"));
    EXPECT_TRUE(firstLine("redis://ann@db.example/0").contains("scheme"));

    write("secret.norq", "CONNECT TO postgres://ann:Pw0rdX@127.0.0.1:1/shop;\n \n/**/\n \n"
                         "CONNECT TO 'DRIVER={No Such};SERVER=h;UID=ann;PWD={Zz9;secret}';\n");
    const Outcome outcome =
        run({"--run", "secret.norq", "--allow-errors", "--export", "secret.txt"});
    const QString everything = outcome.errorLines.join('\n') + read("secret.txt");
    for (const char *secret : {"Pw0rdX", "Zz9", "secret}"})
        EXPECT_FALSE(everything.contains(secret)) << secret << "\n" << everything;
    EXPECT_TRUE(everything.contains("PWD=********")) << everything;

    environmentChanges.insert("PAVONA_ODBC_LIBRARY", work + "/no-libodbc.so.2");
    EXPECT_TRUE(firstLine("PAYROLL").contains("Install the package libodbc2 (unixodbc)"));
    EXPECT_TRUE(firstLine("DRIVER={x};SERVER=h").contains("libodbc2"));
}

// The test server by URI and by a DSN-less connection string, in one run.
TEST_F(BatchRun, ServersByUriAndConnectionString) {
    const QString port = qEnvironmentVariable("PAVONA_TEST_PG_PORT");
    if (port.isEmpty()) GTEST_SKIP() << "no PostgreSQL test server";
    const QString uri = QString("postgresql://%1:Pw0rdX@%2:%3/%4")
                            .arg(qEnvironmentVariable("PAVONA_TEST_PG_USER"),
                                 qEnvironmentVariable("PAVONA_TEST_PG_HOST"), port,
                                 qEnvironmentVariable("PAVONA_TEST_PG_DATABASE"));
    QString script = "PROMPT &database\n \n/**/\n \nSELECT current_database() AS db;\n";
    const QString mariadbPort = qEnvironmentVariable("PAVONA_TEST_MARIADB_PORT");
    if (!mariadbPort.isEmpty())
        script += QString("\n/**/\n \nCONNECT TO mariadb://%1@127.0.0.1:%2/%3;\n \n/**/\n \n"
                          "SELECT database() AS db;\n")
                      .arg(qEnvironmentVariable("PAVONA_TEST_MARIADB_USER"), mariadbPort,
                           qEnvironmentVariable("PAVONA_TEST_MARIADB_DATABASE"));
    script += QString("\n/**/\n \nCONNECT TO 'DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;"
                      "DATABASE=postgres;UID=%3;PWD=Zz9secret';\n \n/**/\n \n"
                      "SELECT current_database() AS db;\n")
                  .arg(qEnvironmentVariable("PAVONA_TEST_PG_HOST"), port,
                       qEnvironmentVariable("PAVONA_TEST_PG_USER"));
    write("uri.norq", script.toUtf8());
    const Outcome outcome = run({"--run", "uri.norq", "--database", uri, "--export", "uri.txt"});
    EXPECT_EQ(outcome.status, 0) << outcome.errorLines.join('\n');
    const QString text = read("uri.txt");
    QStringList expected{"pavona_test"};
    if (!mariadbPort.isEmpty()) expected << "pavona_test";
    expected << "postgres";
    QString missing;
    EXPECT_TRUE(inOrder(text, expected, &missing)) << missing << "\n" << text;
    const QString everything = outcome.errorLines.join('\n') + text;
    EXPECT_TRUE(everything.contains(":********@")) << everything;
    EXPECT_FALSE(everything.contains("Pw0rdX") || everything.contains("Zz9secret")) << everything;
}

// Against scripts/with-galera's cluster: a write through node 1 is read through node 3 at
// once; another node stopping leaves the run going; the node in use stopping fails its
// statement with the driver's word, and connecting to another node carries on.
TEST_F(BatchRun, AClusterReplicatesAndOutlivesItsNodes) {
    const QString node1 = qEnvironmentVariable("PAVONA_TEST_GALERA_DSN1");
    if (node1.isEmpty()) GTEST_SKIP() << "no Galera cluster (scripts/with-galera)";
    const QStringList rows = {
        "DROP TABLE IF EXISTS cluster_t;",
        "CREATE TABLE cluster_t (id INTEGER PRIMARY KEY, note VARCHAR(10));",
        "INSERT INTO cluster_t VALUES (1, 'written1');", "CONNECT TO &node3 USER pavona;",
        "SELECT note FROM cluster_t;",
        // SIGTERM: a node that leaves cleanly keeps the others a majority. The shell's
        // lines are lines: CMD turns semicolons into blanks.
        "CMD pid=$(cat '&pid2')\nkill $pid\nwhile kill -0 $pid\ndo sleep 0.2\ndone;",
        "INSERT INTO cluster_t VALUES (2, 'after2');",
        "CMD pid=$(cat '&pid3')\nkill $pid\nwhile kill -0 $pid\ndo sleep 0.2\ndone;",
        "SELECT note FROM cluster_t;", "CONNECT TO &node1 USER pavona;",
        "SELECT note FROM cluster_t ORDER BY id;"};
    write("cluster.norq", (rows.join("\n \n/**/\n \n") + "\n").toUtf8());
    const Outcome outcome = run(
        {"--run", "cluster.norq", "--database", node1, "--user", "pavona", "--define",
         "node1=" + node1, "--define", "node3=" + qEnvironmentVariable("PAVONA_TEST_GALERA_DSN3"),
         "--define", "pid2=" + qEnvironmentVariable("PAVONA_TEST_GALERA_PIDFILE2"), "--define",
         "pid3=" + qEnvironmentVariable("PAVONA_TEST_GALERA_PIDFILE3"), "--export", "cluster.txt"});
    EXPECT_EQ(outcome.status, 1) << outcome.errorLines.join('\n');
    const QStringList progress = progressLines(outcome);
    ASSERT_EQ(progress.size(), rows.size()) << outcome.errorLines.join('\n');
    EXPECT_TRUE(progress[4].contains("1 record(s) selected.")) << progress[4];
    EXPECT_FALSE(progress[6].contains("FAILED")) << progress[6];
    EXPECT_TRUE(progress[8].contains("FAILED: ") &&
                progress[8].contains("server", Qt::CaseInsensitive))
        << progress[8];
    EXPECT_TRUE(progress[10].contains("2 record(s) selected.")) << progress[10];
    EXPECT_EQ(outcome.errorLines.filter("1 failed").size(), 1) << outcome.errorLines.join('\n');
    QString missing;
    EXPECT_TRUE(inOrder(read("cluster.txt"), {"written1", "written1", "after2"}, &missing))
        << missing;
}

// The same script on each server the test command started: values, NULLs and errors
// show as on the embedded engine, and PROMPT has its line.
TEST_F(BatchRun, SameScriptOnEveryServer) {
    const QList<std::pair<const char *, const char *>> servers = {
        {"PAVONA_TEST_PG_DSN", "postgres"}, {"PAVONA_TEST_MARIADB_DSN", "pavona"}};
    int ran = 0;
    for (const auto &[variable, user] : servers) {
        const QString dsn = qEnvironmentVariable(variable);
        if (dsn.isEmpty()) continue;
        ++ran;
        // Each statement a row of its own, as comments between them make it.
        const QStringList statements = {
            "DROP TABLE IF EXISTS same_t;",
            "CREATE TABLE same_t (id INTEGER, day DATE, amount DECIMAL(9,2), note VARCHAR(10));",
            "INSERT INTO same_t VALUES (1, '2024-02-29', 1234.5, NULL);",
            "SELECT id, day, amount, note FROM same_t;",
            "SELECT * FROM no_such_table_here;",
            "UPDATE same_t SET note = 'x' WHERE id = 99;",
            "PROMPT all done"};
        write("same.norq", (statements.join("\n \n/* {h2} Next */\n \n") + "\n").toUtf8());
        const Outcome outcome = run({"--run", "same.norq", "--database", dsn, "--user", user,
                                     "--allow-errors", "--export", "same.txt"});
        EXPECT_EQ(outcome.status, 0) << variable << outcome.errorLines.join('\n');
        const QString text = read("same.txt");
        QString missing;
        EXPECT_TRUE(inOrder(text,
                            {"          1 2024-02-29     1234.50 -", "1 record(s) selected.",
                             "no_such_table_here", "No records found.", "all done"},
                            &missing))
            << variable << ": " << missing << "\n"
            << text;
    }
    if (ran == 0) GTEST_SKIP() << "no server data source";
}

TEST_F(BatchRun, WithoutTimingsTwoRunsWriteTheSameExportsAndTheSameLines) {
    write("stable.norq", "SELECT LAST_NAME FROM EMPLOYEE ORDER BY LAST_NAME;\n/**/\n"
                         "SELECT * FROM NO_SUCH_TABLE;\n/**/\n"
                         "CREATE TEMP TABLE STABLE_T (A INTEGER);\n");
    static const QRegularExpression time(QStringLiteral("\\(\\d+\\.\\d+s\\)"));
    EXPECT_TRUE(run({"--run", "stable.norq"}).errorLines.join('\n').contains(time));
    for (const QString name : {"stable.htm", "stable.txt"}) {
        const QStringList arguments = {"--run", "stable.norq", "--no-timings", "--export", name};
        const Outcome first = run(arguments);
        const QString exported = read(name);
        const Outcome second = run(arguments);
        EXPECT_EQ(read(name), exported) << name;
        EXPECT_EQ(second.errorLines, first.errorLines);
        const QString everything = exported + first.errorLines.join('\n');
        EXPECT_FALSE(everything.contains(time)) << everything;
        EXPECT_TRUE(exported.contains("Only 10 record(s) shown.")) << exported;
        EXPECT_TRUE(first.errorLines.contains("pavona: 3 statement(s), 1 failed")) << everything;
    }
}

TEST_F(BatchRun, MaxDisplaySetsTheRowsShownUntilTheScriptSetsItsOwn) {
    const QByteArray query = "WITH RECURSIVE C(X) AS (VALUES (1) UNION ALL SELECT X + 1 FROM C "
                             "WHERE X < 25) SELECT X FROM C;\n";
    write("many.norq", query + "/**/\nOPTION MAXDISPLAY 6;\n" + query);
    static const QRegularExpression row(QStringLiteral("^ +\\d+\\r?$"),
                                        QRegularExpression::MultilineOption);
    const Outcome outcome =
        run({"--run", "many.norq", "--max-display", "20", "--export", "many.txt"});
    EXPECT_EQ(outcome.status, 0) << outcome.errorLines.join('\n');
    QString missing;
    EXPECT_TRUE(inOrder(read("many.txt"), {"Only 20 record(s) shown.", "Only 6 record(s) shown."},
                        &missing))
        << missing;
    EXPECT_EQ(read("many.txt").count(row), 20 + 6) << read("many.txt");
    ASSERT_EQ(run({"--run", "many.norq", "--export", "many.txt"}).status, 0);
    EXPECT_EQ(read("many.txt").count(row), 10 + 6) << read("many.txt");

    const Outcome refused = run({"--run", "many.norq", "--max-display", "twenty"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.errorLines.value(0),
              "pavona: --max-display takes a whole number of rows from 5 to 1000, not 'twenty'.");
    EXPECT_TRUE(progressLines(refused).isEmpty());
}

TEST_F(BatchRun, AScriptFromStandardInputAndItsExportToStandardOutputOrAPipe) {
    const QByteArray script = "PROMPT Here &curdir;\nSELECT COUNT(*) AS DEPTS FROM DEPARTMENT;\n";
    const Outcome piped = run({"--run", "-", "--export", "-"}, script);
    EXPECT_EQ(piped.status, 0) << piped.errorLines.join('\n');
    EXPECT_TRUE(piped.output.contains("Here " + work + "/")) << piped.output;
    EXPECT_TRUE(piped.output.contains("1 record(s) selected")) << piped.output;
    EXPECT_FALSE(piped.output.contains("[2/2]")) << piped.output;
    EXPECT_EQ(progressLines(piped).size(), 2) << piped.errorLines.join('\n');

    // A redirection that appends goes on appending, whatever replaces regular files.
    write("short.norq", "SELECT 1 AS ONE FROM DEPARTMENT WHERE DEPT_ID = 'A01';\n");
    write("log.txt", "kept\n");
    QProcess appending;
    appending.setProcessEnvironment(environment());
    appending.setWorkingDirectory(work);
    appending.start("sh", {"-c",
                           "\"$0\" --run short.norq --export /dev/stdout --format text "
                           ">>log.txt",
                           program});
    const Outcome appended = finish(appending);
    EXPECT_EQ(appended.status, 0) << appended.errorLines.join('\n');
    EXPECT_TRUE(read("log.txt").startsWith("kept\n")) << read("log.txt");
    EXPECT_TRUE(read("log.txt").contains("1 record(s) selected")) << read("log.txt");

    // A named pipe with a reader gets the export.
    const QString fifo = work + "/pipe";
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess reader;
    reader.setWorkingDirectory(work);
    reader.start("sh", {"-c", "cat pipe > got.txt"});
    ASSERT_TRUE(reader.waitForStarted());
    const Outcome named = run({"--run", "short.norq", "--export", fifo, "--format", "markdown"});
    EXPECT_EQ(named.status, 0) << named.errorLines.join('\n');
    ASSERT_TRUE(reader.waitForFinished(10000));
    EXPECT_TRUE(read("got.txt").contains("1 record(s) selected")) << read("got.txt");

    // A page keeps its chart in a file beside it, which standard output cannot have.
    const Outcome page = run({"--run", "batch.norq", "--export", "-", "--format", "html"});
    EXPECT_EQ(page.status, 2);
    EXPECT_TRUE(page.errorLines.last().contains("use --format html-standalone"))
        << page.errorLines.join('\n');
}

TEST_F(BatchRun, QuietKeepsOnlyWhatFailed) {
    const Outcome quiet =
        run({"--run", "batch.norq", "-q", "--define", "dept=A01", "--export", "quiet.txt"});
    EXPECT_EQ(quiet.status, 1);
    ASSERT_EQ(quiet.errorLines.size(), 2) << quiet.errorLines.join('\n');
    EXPECT_TRUE(quiet.errorLines[0].contains("FAILED: ")) << quiet.errorLines[0];
    EXPECT_TRUE(quiet.errorLines[1].contains(" statement(s), 1 failed (")) << quiet.errorLines[1];
    EXPECT_TRUE(read("quiet.txt").contains("NO_SUCH_TABLE"));

    write("short.norq", "SELECT 1 FROM EMPLOYEE;\n");
    const Outcome silent = run({"--run", "short.norq", "--quiet", "--export", "short.txt"});
    EXPECT_EQ(silent.status, 0);
    EXPECT_TRUE(silent.errorLines.isEmpty()) << silent.errorLines.join('\n');
}

TEST_F(BatchRun, WithoutADisplayOrWithAMistypedOptionItSaysSoAndExitsWithTwo) {
    const Outcome window = run({});
    EXPECT_EQ(window.status, 2);
    EXPECT_EQ(window.errorLines,
              QStringList{"pavona: no display: use --run to run a script without a window"});
    const Outcome mistyped = run({"-run", "batch.norq"});
    EXPECT_EQ(mistyped.status, 2);
    EXPECT_EQ(mistyped.errorLines.value(0), "pavona: Unknown option '-run': did you mean --run?");
}

TEST_F(BatchRun, HelpAndVersionGoToStandardOutput) {
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char *option :
         {"--run SCRIPT", "--database NAME", "--define NAME=VALUE", "--export FILE",
          "--format FORMAT", "--allow-errors", "--timeout SECONDS", "--max-display N",
          "--max-rows N", "--no-timings", "-SQL"})
        EXPECT_TRUE(help.output.contains(option)) << option;
    EXPECT_TRUE(help.output.contains("process list")) << help.output; // --password
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.output.startsWith("pavona " PAVONA_VERSION)) << version.output;
    EXPECT_TRUE(version.output.contains("MIT License")) << version.output;
}

// The manual page is written by hand: it must name every option --help names and the
// same exit statuses.
TEST_F(BatchRun, TheManualPageSaysWhatHelpSays) {
    const Outcome help = run({"--help"});
    QFile page(QStringLiteral(PAVONA_SOURCE_DIR "/packaging/man/pavona.1"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(page.readAll()).replace(QStringLiteral("\\-"), "-");
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--?[A-Za-z][\\w-]*"));
    int options = 0;
    for (auto match = option.globalMatch(help.output); match.hasNext(); ++options) {
        const QString name = match.next().captured();
        EXPECT_TRUE(manual.contains(name)) << name << " is not in pavona.1";
    }
    EXPECT_GE(options, 12) << help.output;
    for (const char *status : {"0 when every statement succeeded", "1 when any", "0 with",
                               "2 for a usage", "130 or 143"}) {
        EXPECT_TRUE(help.output.contains(status)) << status;
        EXPECT_TRUE(manual.simplified().contains(status)) << status << " is not in pavona.1";
    }
}

// One script with every kind of block the shared formats must carry: headings of four
// levels (one with an anchor a link points at), prose with bullets, a result, a message,
// a failing statement, a chart and a picture.
const char *const kRichScript = "/* {h1:top} Shared report: caf\u00e9 */\n"
                                " \n"
                                "/*\n"
                                "  Prose before the list:\n"
                                "  - first point\n"
                                "  - second <point> & more\n"
                                " \n"
                                "  After the list.\n"
                                "*/\n"
                                " \n"
                                "/* {h0:last} To the last heading */\n"
                                " \n"
                                "/* {h2} A result */\n"
                                " \n"
                                "SELECT LAST_NAME FROM EMPLOYEE WHERE DEPT_ID = '&dept'\n"
                                "  ORDER BY LAST_NAME;\n"
                                " \n"
                                "/* {h3} A message */\n"
                                " \n"
                                "PROMPT Half way there;\n"
                                " \n"
                                "/* A statement that fails: */\n"
                                " \n"
                                "SELECT * FROM NO_SUCH_TABLE;\n"
                                " \n"
                                "/* {h4:last} A chart and a picture */\n"
                                " \n"
                                "PLOT TITLE 'Payroll' X1 100 X2 250 L1 'Before' L2 'After';\n"
                                " \n"
                                "/* {image}&curdir/picture.png */\n";

class SharedExports : public BatchRun {
protected:
    void SetUp() override {
        BatchRun::SetUp();
        write("rich.norq", kRichScript);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(work + "/picture.png"));
    }
    Outcome exportAs(const QStringList &target) const {
        return run(QStringList{"--run", "rich.norq", "--define", "dept=A01", "--allow-errors",
                               "--export"} +
                   target);
    }
    static bool isPng(const QByteArray &bytes) { return bytes.startsWith("\x89PNG\r\n\x1a\n"); }
};

TEST_F(SharedExports, MarkdownHasFencesUnderHeadingsAndPicturesAsPngFilesBesideIt) {
    const Outcome outcome = exportAs({"report.md"});
    ASSERT_EQ(outcome.status, 0) << outcome.errorLines.join('\n').toStdString();
    const QString md = read("report.md");
    QString missing;
    EXPECT_TRUE(inOrder(
        md,
        {"<a id=\"TOP\"></a>\n\n# Shared report: caf\u00e9\n",
         "\nProse before the list:\n\n- first point\n- second \\<point\\> & more\n",
         "\nAfter the list.\n", "\n[To the last heading](#LAST)\n", "\n## A result\n",
         // the statement as it ran: the variable substituted
         "\n```sql\nSELECT LAST_NAME FROM EMPLOYEE WHERE DEPT_ID = 'A01'\n",
         "\n```\n\n| LAST_NAME |\n| --- |\n", "\n| Zorn |\n\n7 record(s) selected.",
         "\n### A message\n", "```sql\nPROMPT Half way there;\n```\n\n```\n", "Half way there",
         "```sql\nSELECT * FROM NO_SUCH_TABLE;\n```\n\n```\n", "no such table: NO_SUCH_TABLE",
         "<a id=\"LAST\"></a>\n\n#### A chart", "```sql\nPLOT TITLE",
         "\n![Chart 1](report-1.png)\n", "\n![Picture 2](report-2.png)\n"},
        &missing))
        << "missing or out of place: " << missing.toStdString() << "\n"
        << md.toStdString();
    EXPECT_FALSE(md.contains("&dept"));
    // Every fence is closed.
    EXPECT_EQ(md.count(QRegularExpression("^```", QRegularExpression::MultilineOption)) % 2, 0);
    for (const char *name : {"/report-1.png", "/report-2.png"}) {
        QFile picture(work + name);
        ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(isPng(picture.readAll())) << name;
    }
    EXPECT_EQ(QImage(work + "/report-2.png").size(), QSize(40, 30));
}

TEST_F(SharedExports, NotebookIsValidNbformatWithOutputsInTheirCodeCells) {
    const Outcome outcome = exportAs({"report.ipynb"});
    ASSERT_EQ(outcome.status, 0) << outcome.errorLines.join('\n').toStdString();
    // The system's python3, where Debian's python3-nbformat is.
    QString python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    if (python.isEmpty()) python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
    QProcess validate;
    validate.start(python, {"-c",
                            "import sys, nbformat\n"
                            "nb = nbformat.read(sys.argv[1], as_version=nbformat.NO_CONVERT)\n"
                            "nbformat.validate(nb)\n"
                            "print(nb.nbformat, len(nb.cells))\n",
                            work + "/report.ipynb"});
    ASSERT_TRUE(validate.waitForFinished(60000));
    const QString error = QString::fromUtf8(validate.readAllStandardError());
    if (error.contains("No module named 'nbformat'"))
        GTEST_SKIP() << "python3-nbformat is not installed (scripts/install-deps)";
    EXPECT_EQ(validate.exitCode(), 0) << error.toStdString();
    EXPECT_TRUE(validate.readAllStandardOutput().startsWith("4 "));

    QFile file(work + "/report.ipynb");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray cells = QJsonDocument::fromJson(file.readAll())["cells"].toArray();
    QStringList kinds;
    QJsonValue query, failing, plot;
    bool attachedPicture = false;
    for (const QJsonValue &value : cells) {
        const QJsonObject cell = value.toObject();
        kinds << cell["cell_type"].toString();
        QString source;
        for (const QJsonValue &line : cell["source"].toArray())
            source += line.toString();
        if (source.startsWith("SELECT LAST_NAME")) query = cell;
        if (source.startsWith("SELECT * FROM NO_SUCH_TABLE")) failing = cell;
        if (source.startsWith("PLOT")) plot = cell;
        if (cell.contains("attachments"))
            attachedPicture = isPng(QByteArray::fromBase64(
                cell["attachments"]["picture-2.png"]["image/png"].toString().toLatin1()));
    }
    EXPECT_EQ(kinds.first(), "markdown");
    EXPECT_EQ(kinds.count("code"), 4) << kinds.join(' ').toStdString();
    EXPECT_EQ(query["metadata"]["language"].toString(), "sql");
    EXPECT_TRUE(query["source"].toArray().first().toString().contains("'A01'"));
    const QJsonObject result = query["outputs"][0].toObject();
    EXPECT_EQ(result["output_type"].toString(), "execute_result");
    QString table;
    for (const QJsonValue &line : result["data"]["text/html"].toArray())
        table += line.toString();
    EXPECT_TRUE(table.contains("<th>LAST_NAME</th>")) << table.toStdString();
    EXPECT_TRUE(table.contains("<td>Zorn</td>")) << table.toStdString();
    EXPECT_EQ(failing["outputs"][0]["output_type"].toString(), "error");
    const QString failure = failing["outputs"][0]["evalue"].toString();
    EXPECT_TRUE(failure.contains("no such table: NO_SUCH_TABLE")) << failure.toStdString();
    EXPECT_TRUE(isPng(
        QByteArray::fromBase64(plot["outputs"][0]["data"]["image/png"].toString().toLatin1())));
    EXPECT_TRUE(attachedPicture);
}

TEST_F(SharedExports, OneFileHtmlHoldsItsPicturesAndLinksWithinItself) {
    const Outcome outcome = exportAs({"report.html", "--format", "html-standalone"});
    ASSERT_EQ(outcome.status, 0) << outcome.errorLines.join('\n').toStdString();
    const QString page = read("report.html");
    QString missing;
    EXPECT_TRUE(inOrder(
        page,
        {"<!DOCTYPE html>", "<meta charset=\"utf-8\">", "pre.output {",
         "<h1 id=\"TOP\">Shared report: caf\u00e9</h1>", "<li>second &lt;point&gt; &amp; more</li>",
         "<a href=\"#LAST\">To the last heading</a>", "<h2>A result</h2>", "DEPT_ID = 'A01'",
         "<div class=\"result\">", "<td>Zorn</td>", "no such table: NO_SUCH_TABLE",
         "<h4 id=\"LAST\">", "<img src=\"data:image/png;base64,", "alt=\"Chart 1\"",
         "<img src=\"data:image/png;base64,", "alt=\"Picture 2\"", "</html>"},
        &missing))
        << "missing or out of place: " << missing.toStdString() << "\n"
        << page.left(3000).toStdString();
    // Nothing outside the page: every src is inline, every link leads to an id in it.
    EXPECT_FALSE(page.contains("file:"));
    EXPECT_EQ(page.count(QRegularExpression("src=\"(?!data:image/png;base64,)")), 0);
    auto links = QRegularExpression("href=\"([^\"]*)\"").globalMatch(page);
    while (links.hasNext()) {
        const QString target = links.next().captured(1);
        ASSERT_TRUE(target.startsWith('#')) << target.toStdString();
        EXPECT_TRUE(page.contains("id=\"" + target.mid(1) + "\"")) << target.toStdString();
    }
    EXPECT_EQ(QDir(work).entryList({"report-*"}).size(), 0) << "no picture files beside it";
}

} // namespace

TEST_F(BatchRun, PlainSqlFilesRunAsTheShellRunsThem) {
    // A dump as the embedded engine's shell writes it, with every failure counted.
    write("dump.sql", "PRAGMA foreign_keys=OFF;\n"
                      "BEGIN TRANSACTION;\n"
                      "CREATE TABLE plain(a TEXT, b INTEGER);\n"
                      "INSERT INTO plain VALUES('x^y;--&z', ~5); INSERT INTO plain VALUES('two\n"
                      "lines\tand a tab', 2);\n"
                      "CREATE TRIGGER plain_log AFTER INSERT ON plain BEGIN\n"
                      "  UPDATE plain SET b = b + 100 WHERE rowid = new.rowid;\n"
                      "END;\n"
                      "INSERT INTO plain VALUES('R&B', 3);\n"
                      "INSERT INTO nowhere VALUES(1);\n"
                      "COMMIT;\n"
                      "SELECT * FROM nowhere_either;\n");
    const Outcome outcome = run({"--run", "dump.sql", "--database", "SAMPLE"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.errorLines.filter("pavona: 10 statement(s), 2 failed (").size(), 1)
        << outcome.errorLines.join('\n').toStdString();

    sqlite3 *db = nullptr;
    ASSERT_EQ(
        sqlite3_open(
            QFile::encodeName(scratch->path() + "/data/pavona/databases/SAMPLE.db").constData(),
            &db),
        SQLITE_OK);
    QStringList rows;
    sqlite3_exec(
        db, "SELECT a || '|' || b FROM plain ORDER BY rowid",
        [](void *out, int, char **values, char **) {
            static_cast<QStringList *>(out)->append(QString::fromUtf8(values[0]));
            return 0;
        },
        &rows, nullptr);
    sqlite3_exec(db, "DROP TABLE plain", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(rows, QStringList({"x^y;--&z|-6", "two\nlines\tand a tab|2", "R&B|103"}));
}

TEST_F(BatchRun, ScriptsLongerThanADocumentRunWholeButCannotBeExported) {
    QByteArray script = "CREATE TABLE long_run (n INTEGER);\n";
    for (int i = 1; i <= 12000; ++i)
        script += QByteArray("INSERT INTO long_run VALUES (") + QByteArray::number(i) + ");\n";
    script += "SELECT COUNT(*) FROM long_run;\nDROP TABLE long_run;\n";
    write("long.sql", script);
    const Outcome outcome = run({"--run", "long.sql"});
    EXPECT_EQ(outcome.status, 0) << outcome.errorLines.mid(0, 5).join('\n').toStdString();
    EXPECT_EQ(outcome.errorLines.filter("pavona: 12003 statement(s), 0 failed (").size(), 1);
    const QStringList count = outcome.errorLines.filter("[12002/12003] SELECT COUNT(*)");
    ASSERT_EQ(count.size(), 1);

    const Outcome exported = run({"--run", "long.sql", "--export", "long.html"});
    EXPECT_EQ(exported.status, 2);
    EXPECT_EQ(exported.errorLines.filter("cannot be exported").size(), 1);
    EXPECT_FALSE(QFile::exists(work + "/long.html"));
}

TEST_F(BatchRun, EveryKindOfFailureCountsAndTheRunExitsWithOne) {
    QStringList many;
    for (int i = 1; i <= 1001; ++i)
        many << QStringLiteral("VALUES %1;").arg(i);
    write("failing.norq", "/* {h1} Failures */\n"
                          " \n"
                          "VALUES 1;\n"
                          "SELECT * FROM NO_SUCH_TABLE;\n"
                          " \n"
                          "/* {h2} Two in one line */\n"
                          " \n"
                          "VALUES 1; SELECT * FROM NO_SUCH_EITHER;\n"
                          " \n"
                          "/* {h2} A child */\n"
                          " \n"
                          "HOST exit 3;\n"
                          " \n"
                          "/* {h2} Many */\n"
                          " \n" +
                              many.join("\n").toUtf8() +
                              "\nVALUES (1, 2) UNION VALUES (1);\n \n"
                              "/* {h2} No database */\n"
                              " \n"
                              "CONNECT TO NO_SUCH_DATABASE;\n"
                              " \n"
                              "/* {h2} No connection */\n"
                              " \n"
                              "VALUES 2;\n");
    const Outcome outcome = run({"--run", "failing.norq"});
    EXPECT_EQ(outcome.status, 1) << outcome.errorLines.join('\n').toStdString();
    const QStringList progress = progressLines(outcome);
    ASSERT_EQ(progress.size(), 6) << outcome.errorLines.join('\n').toStdString();
    for (const QString &line : progress)
        EXPECT_TRUE(line.contains("FAILED: ")) << line;
    EXPECT_TRUE(progress[0].contains("Statement 2 of 2 failed:")) << progress[0];
    EXPECT_TRUE(progress[1].contains("Statement 2 of 2 failed:")) << progress[1];
    EXPECT_TRUE(progress[2].contains("Cmd: Command failed. (exit status 3)")) << progress[2];
    EXPECT_TRUE(progress[3].contains("Statement 1002 of 1002 failed:")) << progress[3];
    EXPECT_TRUE(progress[5].contains("No connection exists.")) << progress[5];
    // The tally counts statements, not rows.
    EXPECT_EQ(outcome.errorLines.filter("pavona: 1009 statement(s), 6 failed (").size(), 1)
        << outcome.errorLines.join('\n').toStdString();

    EXPECT_EQ(run({"--run", "failing.norq", "--allow-errors"}).status, 0);
}

TEST_F(BatchRun, ATimeoutEndsWhatRunsTooLongAndTheRunGoesOn) {
    write("slow.norq", "/* {h1} Slow */\n"
                       " \n"
                       "HOST echo $$ > shell.pid\n"
                       "sleep 30;\n"
                       " \n"
                       "/* {h2} Runaway */\n"
                       " \n"
                       "WITH RECURSIVE C(X) AS (VALUES (1) UNION ALL SELECT X + 1 FROM C)\n"
                       "  SELECT COUNT(*) FROM C;\n"
                       " \n"
                       "/* {h2} Quick */\n"
                       " \n"
                       "VALUES 1;\n");
    const Outcome outcome = run({"--run", "slow.norq", "--timeout", "1"});
    EXPECT_EQ(outcome.status, 1) << outcome.errorLines.join('\n').toStdString();
    const QStringList progress = progressLines(outcome);
    ASSERT_EQ(progress.size(), 3) << outcome.errorLines.join('\n').toStdString();
    const QString limit =
        "FAILED: Stopped: the statement ran longer than the limit of 1 second(s).";
    EXPECT_TRUE(progress[0].contains(limit)) << progress[0];
    EXPECT_TRUE(progress[1].contains(limit)) << progress[1];
    EXPECT_TRUE(progress[2].contains("1 record(s) selected.")) << progress[2];
    const qint64 group = read("shell.pid").trimmed().toLongLong();
    ASSERT_GT(group, 0);
    EXPECT_FALSE(groupHasLiveProcess(group));

    EXPECT_EQ(run({"--run", "slow.norq", "--timeout", "soon"}).status, 2);
}

TEST_F(BatchRun, SigtermStopsTheRunAndItsChildAndPrintsTheTally) {
    write("long.norq", "/* {h1} Long */\n"
                       " \n"
                       "HOST echo $$ > shell.pid\n"
                       "sleep 30;\n"
                       " \n"
                       "/* {h2} Never */\n"
                       " \n"
                       "VALUES 1;\n");
    QProcess process;
    start(process, {"--run", "long.norq"});
    for (int i = 0; i < 400 && read("shell.pid").trimmed().isEmpty(); ++i)
        QThread::msleep(50);
    const qint64 group = read("shell.pid").trimmed().toLongLong();
    ASSERT_GT(group, 0);
    process.terminate(); // SIGTERM
    const Outcome outcome = finish(process);
    EXPECT_EQ(outcome.status, 143) << outcome.errorLines.join('\n').toStdString();
    const QStringList progress = progressLines(outcome);
    ASSERT_EQ(progress.size(), 1) << outcome.errorLines.join('\n').toStdString();
    EXPECT_TRUE(progress[0].contains("FAILED: Stopped: the run was ended by SIGTERM."))
        << progress[0];
    EXPECT_EQ(outcome.errorLines.filter("pavona: 1 statement(s), 1 failed (").size(), 1);
    EXPECT_EQ(outcome.errorLines.filter("pavona: the run was stopped by SIGTERM").size(), 1);
    EXPECT_FALSE(groupHasLiveProcess(group));
}

TEST_F(BatchRun, ARunThatEndsInsideATransactionRollsItBackAndSaysSo) {
    write("open.norq", "CREATE TABLE TX_BATCH (ID INTEGER);\n"
                       " \n"
                       "/* {h2} Committed */\n"
                       " \n"
                       "START TRANSACTION;\n"
                       "INSERT INTO TX_BATCH VALUES (1);\n"
                       "COMMIT;\n"
                       " \n"
                       "/* {h2} Left open */\n"
                       " \n"
                       "BEGIN;\n"
                       "INSERT INTO TX_BATCH VALUES (2);\n");
    const Outcome outcome = run({"--run", "open.norq"});
    EXPECT_EQ(outcome.status, 0) << outcome.errorLines.join('\n');
    const QStringList progress = progressLines(outcome);
    ASSERT_EQ(progress.size(), 3) << outcome.errorLines.join('\n');
    EXPECT_FALSE(progress[1].contains("FAILED")) << progress[1];
    const QString notice = "pavona: the run ended inside a transaction: it was rolled back";
    EXPECT_TRUE(outcome.errorLines.contains(notice)) << outcome.errorLines.join('\n');

    sqlite3 *db = nullptr;
    ASSERT_EQ(
        sqlite3_open(
            QFile::encodeName(scratch->path() + "/data/pavona/databases/SAMPLE.db").constData(),
            &db),
        SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT group_concat(ID) FROM TX_BATCH", -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "1");
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "DROP TABLE TX_BATCH", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    // A run whose transactions all ended has nothing to roll back.
    write("closed.norq", "VALUES 1;\n/**/\nBEGIN;\nVALUES 2;\nROLLBACK;\n");
    const Outcome closed = run({"--run", "closed.norq"});
    EXPECT_EQ(closed.status, 0) << closed.errorLines.join('\n');
    EXPECT_TRUE(closed.errorLines.filter("transaction").isEmpty()) << closed.errorLines.join('\n');
}

TEST_F(BatchRun, OnPostgresCopyWithAClientStreamFailsAtOnceAndAnOpenTransactionIsRolledBack) {
    const QString dsn = qEnvironmentVariable("PAVONA_TEST_PG_DSN");
    if (dsn.isEmpty()) GTEST_SKIP() << "PAVONA_TEST_PG_DSN names no PostgreSQL data source";
    write("copy.norq", "DROP TABLE IF EXISTS copy_t;\n"
                       "CREATE TABLE copy_t (id INTEGER);\n"
                       " \n"
                       "/* {h2} Streams */\n"
                       " \n"
                       "COPY copy_t FROM STDIN;\n"
                       " \n"
                       "/* {h2} Out */\n"
                       " \n"
                       "COPY (SELECT 1) TO STDOUT WITH (FORMAT csv);\n"
                       " \n"
                       "/* {h2} Open */\n"
                       " \n"
                       "BEGIN;\n"
                       "INSERT INTO copy_t VALUES (1);\n");
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = run({"--run", "copy.norq", "--database", dsn, "--user", "postgres"});
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(outcome.status, 1) << outcome.errorLines.join('\n');
    const QStringList progress = progressLines(outcome);
    ASSERT_EQ(progress.size(), 4) << outcome.errorLines.join('\n');
    EXPECT_TRUE(progress[1].contains("FAILED: COPY ... FROM STDIN needs data from a client stream, "
                                     "which a script run does not give"))
        << progress[1];
    EXPECT_TRUE(progress[2].contains("FAILED: COPY ... TO STDOUT sends the rows to a client "
                                     "stream"))
        << progress[2];
    EXPECT_FALSE(progress[3].contains("FAILED")) << progress[3];
    EXPECT_TRUE(outcome.errorLines.contains(
        "pavona: the run ended inside a transaction: it was rolled back"))
        << outcome.errorLines.join('\n');

    write("count.norq", "SELECT COUNT(*) AS left_behind FROM copy_t;\n");
    const Outcome count = run(
        {"--run", "count.norq", "--database", dsn, "--user", "postgres", "--export", "count.txt"});
    EXPECT_EQ(count.status, 0) << count.errorLines.join('\n');
    EXPECT_TRUE(read("count.txt").contains(QRegularExpression("\n +0\r?\n"))) << read("count.txt");
}

namespace {

// A server that takes connections and never answers: a driver waits on it for ever.
class SilentServer {
public:
    SilentServer() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
            ::listen(socket_, 8) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(socket_); }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;
    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

QString postgresDriver() {
    const QString driver = qEnvironmentVariable("PAVONA_PG_ODBC_DRIVER",
                                                "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so");
    return QFile::exists(driver) ? driver : QString();
}

} // namespace

class SilentDatabase : public BatchRun {
protected:
    void SetUp() override {
        BatchRun::SetUp();
        driver = postgresDriver();
        if (driver.isEmpty()) GTEST_SKIP() << "PostgreSQL's ODBC driver is not installed";
        ASSERT_GT(server.port(), 0);
        write("odbc.ini", QStringLiteral("[SILENT]\nDriver=%1\nServername=127.0.0.1\nPort=%2\n"
                                         "Database=nothing\nUsername=nobody\n")
                              .arg(driver)
                              .arg(server.port())
                              .toUtf8());
        write("odbcinst.ini", "");
        write("silent.norq", "VALUES 1;\n/**/\nCONNECT TO SILENT;\n/**/\nVALUES 2;\n");
    }

    // Runs the program under a shell, which reports its exit status as a user sees it.
    void startUnderShell(QProcess &process, const QStringList &arguments) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", scratch->path() + "/data");
        environment.insert("XDG_CONFIG_HOME", scratch->path() + "/config");
        environment.insert("ODBCINI", work + "/odbc.ini");
        environment.insert("ODBCSYSINI", work);
        environment.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(work);
        process.start("/bin/sh", QStringList{"-c",
                                             "\"$0\" \"$@\" & echo $! > pavona.pid; wait $!; "
                                             "echo status=$? >&2",
                                             program} +
                                     arguments);
        process.closeWriteChannel();
    }
    qint64 programId() {
        for (int i = 0; i < 100; ++i) {
            if (const qint64 pid = read("pavona.pid").trimmed().toLongLong(); pid > 0) {
                started << pid;
                return pid;
            }
            QThread::msleep(20);
        }
        return 0;
    }
    // A program that hangs all the same must not outlive its test.
    void TearDown() override {
        for (const qint64 pid : started) {
            QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (command.open(QIODevice::ReadOnly) && command.readAll().contains("silent.norq"))
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
        BatchRun::TearDown();
    }

    QList<qint64> started;

    SilentServer server;
    QString driver;
};

TEST_F(SilentDatabase, ATimeoutEndsTheRunWhenTheStatementDoesNotHeedItsCancel) {
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    startUnderShell(process, {"--run", "silent.norq", "--timeout", "1"});
    ASSERT_GT(programId(), 0);
    const Outcome outcome = finish(process);
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_TRUE(outcome.errorLines.contains("status=1")) << outcome.errorLines.join('\n');
    EXPECT_FALSE(outcome.errorLines
                     .filter("pavona: a statement ran longer than the limit of 1 "
                             "second(s) and did not end within 5 seconds")
                     .isEmpty())
        << outcome.errorLines.join('\n');
    EXPECT_EQ(progressLines(outcome).size(), 1) << outcome.errorLines.join('\n');
}

TEST_F(SilentDatabase, SigtermEndsTheRunWhenTheStatementDoesNotHeedItsCancel) {
    // One signal: the run ends once the grace for the stopped statement is over.
    QProcess once;
    startUnderShell(once, {"--run", "silent.norq"});
    qint64 pid = programId();
    ASSERT_GT(pid, 0);
    QThread::msleep(1500); // inside CONNECT by now
    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    Outcome outcome = finish(once);
    EXPECT_LT(clock.elapsed(), 12000);
    EXPECT_TRUE(outcome.errorLines.contains("status=143")) << outcome.errorLines.join('\n');
    EXPECT_FALSE(outcome.errorLines
                     .filter("the run was stopped by SIGTERM; its statement did not "
                             "end within 5 seconds")
                     .isEmpty())
        << outcome.errorLines.join('\n');

    // A second signal ends it at once.
    QFile::remove(work + "/pavona.pid");
    QProcess twice;
    startUnderShell(twice, {"--run", "silent.norq"});
    pid = programId();
    ASSERT_GT(pid, 0);
    QThread::msleep(1500);
    clock.restart();
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    QThread::msleep(300);
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    outcome = finish(twice);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(outcome.errorLines.contains("status=143")) << outcome.errorLines.join('\n');
}

TEST_F(BatchRun, StopOnErrorEndsAtTheFirstUnexpectedFailureAndSaysWhatWasNotRun) {
    write("stops.sql", "-- expect: error 42704\n"
                       "SELECT * FROM NO_SUCH_TABLE;\n"
                       "SELECT COUNT(*) FROM EMPLOYEE;\n"
                       "SELECT * FROM ALSO_MISSING;\n"
                       "SELECT 1 FROM EMPLOYEE;\n"
                       "SELECT 2 FROM EMPLOYEE;\n");
    const Outcome stopped =
        run({"--run", "stops.sql", "--stop-on-error", "--allow-errors", "--export", "s.txt"});
    EXPECT_EQ(stopped.status, 1) << stopped.errorLines.join('\n').toStdString();
    const QStringList progress = progressLines(stopped);
    ASSERT_EQ(progress.size(), 3) << stopped.errorLines.join('\n').toStdString();
    EXPECT_TRUE(progress[0].contains("Failed as expected")) << progress[0];
    EXPECT_FALSE(progress[0].contains("FAILED")) << progress[0];
    EXPECT_EQ(
        stopped.errorLines.filter("3 statement(s), 1 failed, 2 not run after the failure").size(),
        1)
        << stopped.errorLines.join('\n').toStdString();
    QFile page(work + "/s.txt");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray text = page.readAll();
    // The rows not run stay, with nothing under them: only the count has a result.
    EXPECT_TRUE(text.contains("SELECT 2 FROM EMPLOYEE;"));
    EXPECT_EQ(text.count("record(s) selected."), 1) << text.toStdString();

    // Without the switch the run goes on, as it always has.
    const Outcome whole = run({"--run", "stops.sql"});
    EXPECT_EQ(whole.status, 1);
    EXPECT_EQ(progressLines(whole).size(), 5);
}

// A run that does not draw starts without the drawing layer, where creating any widget
// would end the program: every format and the CSV files must come out of it whole.
TEST_F(BatchRun, AWindowlessRunWritesEveryFormatAndItsDataWithoutAnyWidget) {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(work + "/pic.png"));
    write("all.norq", "/* {h1:TOP} Everything */\n \n/* Prose to read. */\n \n"
                      "/* {image}pic.png */\n \nDEFINE X 1;\n \n/* {h2} Query */\n \n"
                      "SELECT '&X' AS X, 'Smith, John' AS NAME, CAST(NULL AS INTEGER) AS N;\n"
                      "/**/\nDEFINE X 2;\n");
    ASSERT_FALSE(scriptMayDraw(work + "/all.norq"));
    for (const QString extension : {"htm", "txt", "md", "ipynb", "json"}) {
        const QString target = "all." + extension;
        const Outcome outcome = run({"--run", "all.norq", "--export", target, "--csv", "data"});
        ASSERT_EQ(outcome.status, 0) << extension << outcome.errorLines.join('\n');
        QFile file(work + "/" + target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << target;
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.contains("Smith, John")) << target;
        EXPECT_TRUE(text.contains("SELECT '1' AS X")) << target; // as it ran
    }
    EXPECT_TRUE(QFile::exists(work + "/all-1.bmp"));
    EXPECT_TRUE(QFile::exists(work + "/all-1.png"));
    QFile csv(work + "/data/statement-002.csv");
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), "X,NAME,N\r\n1,\"Smith, John\",\r\n");
}

// What a script or its data holds reaches no reader unasked: not a password, not markup
// hidden in a link's anchor, not a terminal's escape sequences.
TEST_F(BatchRun, ExportsShowNoPasswordNoForeignMarkupAndNoControlCharacters) {
    write("audit.norq", "/* {h1:TOP} Audit */\n \n"
                        "/* {h0:TOP) <IMG SRC=X ONERROR=alert(1)> (} Back to the top */\n \n"
                        "CONNECT TO SAMPLE USER auditor USING &pw;\n \n"
                        "NORQ\nCONNECT TO SAMPLE USER auditor USING l1teral;\nCONNECT RESET;\n/\n"
                        "/**/\n"
                        "SELECT 'red' || x'1b' || '[31m' || x'00' || 'after' AS V;\n");
    for (const QString extension : {"txt", "md", "ipynb", "html"}) {
        const QString target = "audit." + extension;
        QStringList arguments{"--run", "audit.norq", "--define", "pw=s3cret", "--export", target};
        if (extension == "html")
            arguments << "--format"
                      << "html-standalone";
        const Outcome outcome = run(arguments);
        ASSERT_EQ(outcome.status, 0) << extension << outcome.errorLines.join('\n');
        const QString progress = outcome.errorLines.join('\n');
        EXPECT_FALSE(progress.contains("l1teral")) << progress;
        const QString text = read(target);
        for (const char *secret : {"s3cret", "l1teral"})
            EXPECT_FALSE(text.contains(secret)) << target << ": " << secret;
        EXPECT_TRUE(text.contains("USING ********")) << target;
        EXPECT_FALSE(text.contains("<IMG", Qt::CaseInsensitive)) << target;
        if (extension == "txt" || extension == "md") {
            EXPECT_FALSE(text.contains(u'\x1b')) << target;
            // Markdown escapes the bracket besides.
            const QString shown =
                extension == "md" ? "red\\x1B\\[31m\\x00after" : "red\\x1B[31m\\x00after";
            EXPECT_TRUE(text.contains(shown)) << text.toStdString();
        }
    }
    EXPECT_TRUE(read("audit.md").contains("[Back to the top](#TOP%29%20%3CIMG%20SRC%3DX"));
}

// For scripts nobody checked: nothing starts a program, hidden or not, and each statement
// that would fails; the rest runs.
TEST_F(BatchRun, NoChildProgramsFailsEveryStatementThatWouldStartOne) {
    write("ci.norq", "--## formats\nCMD touch started.txt\n--##\nSELECT COUNT(*) FROM DEPARTMENT;\n"
                     "/**/\nJSON\ndatabase(x)\n/\n/**/\nSELECT COUNT(*) FROM EMPLOYEE;\n");
    const Outcome outcome = run({"--run", "ci.norq", "--no-child-programs"});
    EXPECT_EQ(outcome.status, 1);
    const QStringList progress = progressLines(outcome);
    ASSERT_EQ(progress.size(), 3) << outcome.errorLines.join('\n').toStdString();
    EXPECT_TRUE(progress[0].contains("FAILED: CMD would start another program")) << progress[0];
    EXPECT_TRUE(progress[1].contains("FAILED: JSON would start")) << progress[1];
    EXPECT_FALSE(progress[2].contains("FAILED")) << progress[2];
    EXPECT_FALSE(QFile::exists(work + "/started.txt"));
    EXPECT_FALSE(QFile::exists(work + "/JSON.JS"));
}

// A statement row each; the variables let one script give other outcomes.
const char *const kSnapshotScript = "SELECT LAST_NAME, BONUS FROM EMPLOYEE\n"
                                    "  WHERE DEPT_ID = '&dept' ORDER BY LAST_NAME;\n"
                                    "/**/\n"
                                    "SELECT * FROM &table;\n"
                                    "/**/\n"
                                    "SELECT COUNT(*) FROM DEPARTMENT;\n";

TEST_F(BatchRun, ASnapshotIsStableAndACheckReportsWhatChangedStatementByStatement) {
    write("lib.norq", kSnapshotScript);
    const QStringList same = {"--run",    "lib.norq", "--define",
                              "dept=A01", "--define", "table=NO_SUCH_TABLE"};
    const Outcome written = run(same + QStringList{"--snapshot", "--allow-errors"});
    EXPECT_EQ(written.status, 0) << written.errorLines.join('\n');
    EXPECT_EQ(written.errorLines.value(written.errorLines.size() - 1),
              "pavona: snapshot written to lib.norq.out.md");
    const QString first = read("lib.norq.out.md");
    EXPECT_TRUE(first.startsWith("<!-- pavona snapshot 1 of lib.norq: ")) << first;
    EXPECT_TRUE(first.contains("\n## 2. SELECT * FROM &table;\n")) << first;
    EXPECT_FALSE(first.contains(QRegularExpression("\\d\\.\\d+s\\)"))) << first;
    EXPECT_EQ(run(same + QStringList{"--snapshot"}).status, 1); // the failure counts as ever
    EXPECT_EQ(read("lib.norq.out.md"), first);
    EXPECT_EQ(read("lib.norq"), kSnapshotScript);

    const Outcome unchanged = run(same + QStringList{"--check"});
    EXPECT_EQ(unchanged.status, 0) << unchanged.output;
    EXPECT_EQ(unchanged.output, "pavona: check: 3 statement(s), 0 changed, 0 added, 0 removed\n");

    const Outcome otherDept = run({"--run", "lib.norq", "--check", "--define", "dept=B02",
                                   "--define", "table=NO_SUCH_TABLE"});
    EXPECT_EQ(otherDept.status, 1);
    QStringList lines = otherDept.output.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), "statement changed: 1. SELECT LAST_NAME, BONUS FROM EMPLOYEE")
        << otherDept.output;
    EXPECT_EQ(lines.value(1), "  ran as:") << otherDept.output;
    EXPECT_GE(lines.filter(QRegularExpression("^    -")).size(), 2) << otherDept.output;
    EXPECT_GE(lines.filter(QRegularExpression("^    \\+")).size(), 2) << otherDept.output;
    EXPECT_EQ(lines.value(lines.size() - 1),
              "pavona: check: 3 statement(s), 1 changed, 0 added, 0 removed");

    const Outcome succeeded = run(
        {"--run", "lib.norq", "--check", "--define", "dept=A01", "--define", "table=DEPARTMENT"});
    EXPECT_EQ(succeeded.status, 1);
    lines = succeeded.output.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), "statement changed: 2. SELECT * FROM &table;") << succeeded.output;
    const QStringList failure = lines.filter(QRegularExpression("^  expected failure "));
    ASSERT_EQ(failure.size(), 1) << succeeded.output;
    EXPECT_TRUE(failure[0].endsWith(", got success")) << succeeded.output;

    // A statement inserted in the middle is one addition; the rest still match.
    write("lib.norq", QByteArray(kSnapshotScript)
                          .replace("/**/\nSELECT * FROM", "/**/\nVALUES 7;\n/**/\nSELECT * FROM"));
    const Outcome inserted = run(same + QStringList{"--check"});
    EXPECT_EQ(inserted.status, 1);
    EXPECT_EQ(inserted.output, "statement added: 2. VALUES 7;\n"
                               "pavona: check: 4 statement(s), 0 changed, 1 added, 0 removed\n");

    const Outcome updated = run(same + QStringList{"--check", "--update"});
    EXPECT_EQ(updated.status, 0);
    EXPECT_TRUE(updated.output.startsWith("statement added: 2. VALUES 7;")) << updated.output;
    EXPECT_TRUE(read("lib.norq.out.md").contains("\n## 2. VALUES 7;\n"));
    EXPECT_EQ(run(same + QStringList{"--check"}).output,
              "pavona: check: 4 statement(s), 0 changed, 0 added, 0 removed\n");
}

TEST_F(BatchRun, ACheckStoppedAtAFailureTellsWhatDidNotRunAndItsUpdateKeepsThoseOutcomes) {
    write("stop.norq", "VALUES 1;\n/**/\nSELECT COUNT(*) FROM &t;\n/**/\nVALUES 3;\n");
    ASSERT_EQ(run({"--run", "stop.norq", "--define", "t=EMPLOYEE", "--snapshot"}).status, 0);
    const QStringList broken{"--run",           "stop.norq",       "--define",
                             "t=NO_SUCH_TABLE", "--stop-on-error", "--check"};
    const Outcome stopped = run(broken);
    EXPECT_EQ(stopped.status, 1);
    QString missing;
    EXPECT_TRUE(inOrder(stopped.output,
                        {"statement changed: 2. SELECT COUNT(*) FROM &t;",
                         "  expected success, got failure 42704", "statement not run: 3. VALUES 3;",
                         "0 added, 0 removed, 1 not run\n"},
                        &missing))
        << missing << "\n"
        << stopped.output;
    // Accepting the failure does not make the stopped run a success, nor lose statement 3.
    EXPECT_EQ(run(broken + QStringList{"--update"}).status, 1);
    const QString updated = read("stop.norq.out.md");
    EXPECT_TRUE(inOrder(
        updated,
        {"## 2. SELECT COUNT(*) FROM &t;", "failed: ", "## 3. VALUES 3;", "```result\n1\n3\n```"},
        &missing))
        << missing << "\n"
        << updated;

    // Meant to fail with another code: a failure, and the code it got is named.
    write("code.norq", "-- expect: error 99999\nSELECT * FROM NO_SUCH_TABLE;\n");
    const Outcome wrongCode = run({"--run", "code.norq"});
    EXPECT_EQ(wrongCode.status, 1);
    const QStringList progress = progressLines(wrongCode);
    ASSERT_EQ(progress.size(), 1) << wrongCode.errorLines.join('\n');
    EXPECT_TRUE(progress[0].contains("FAILED: Expected failure 99999, got: no such table"))
        << progress[0];
}

TEST_F(BatchRun, WatchRunsAgainWhenTheScriptOrAScriptItRunsIsSavedUntilCtrlC) {
    write("lib.norq", "VALUES 1;\n/**/\nRUN inner.norq;\n");
    write("inner.norq", "VALUES 'x';\n");
    QProcess process;
    start(process, {"--run", "lib.norq", "--watch"});
    QString errors, output;
    // Waits for the count-th run to end and the watch to wait again.
    const auto runsEnded = [&](int count) {
        for (int i = 0; i < 300 && errors.count("pavona: watching 2 file(s)") < count; ++i) {
            process.waitForReadyRead(100);
            errors += QString::fromLocal8Bit(process.readAllStandardError());
            output += QString::fromLocal8Bit(process.readAllStandardOutput());
        }
        return errors.count("pavona: watching 2 file(s)") == count;
    };
    ASSERT_TRUE(runsEnded(1)) << errors;
    write("inner.norq", "VALUES 'y';\n");
    ASSERT_TRUE(runsEnded(2)) << errors;
    write("lib.norq", "VALUES 1;\n/**/\nRUN inner.norq;\n/**/\nVALUES 2;\n");
    ASSERT_TRUE(runsEnded(3)) << errors;
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    const Outcome ended = finish(process);
    EXPECT_EQ(ended.status, 130);
    output += ended.output;
    QString missing;
    EXPECT_TRUE(inOrder(output,
                        {"statement changed: 2. RUN inner.norq;", "\n    -x\n    +y\n",
                         "pavona: check: 2 statement(s), 1 changed, 0 added, 0 removed",
                         "statement added: 3. VALUES 2;",
                         "pavona: check: 3 statement(s), 0 changed, 1 added, 0 removed"},
                        &missing))
        << missing << "\n"
        << output;
    EXPECT_EQ(errors.count("pavona: 2 statement(s), 0 failed"), 2) << errors;
    EXPECT_FALSE(QFileInfo::exists(work + "/lib.norq.out.md")); // its own runs compare
}

TEST_F(BatchRun, ACheckWithoutAUsableSnapshotExitsWithTwoAndKeepsWhatIsThere) {
    write("a.norq", "VALUES 1;\n");
    write("b.norq", "VALUES 1;\n");
    const Outcome missing = run({"--run", "a.norq", "--check"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.errorLines.value(0), "pavona: no snapshot 'a.norq.out.md' to check "
                                           "against: write one with --run a.norq --snapshot");
    EXPECT_TRUE(progressLines(missing).isEmpty());
    EXPECT_TRUE(missing.output.isEmpty());

    ASSERT_EQ(run({"--run", "a.norq", "--snapshot"}).status, 0);
    write("b.norq.out.md", read("a.norq.out.md").toUtf8());
    const Outcome another = run({"--run", "b.norq", "--check"});
    EXPECT_EQ(another.status, 2);
    EXPECT_EQ(another.errorLines.value(0),
              "pavona: snapshot 'b.norq.out.md' is of script 'a.norq', not 'b.norq'; --check "
              "--update rewrites it");

    const QByteArray edited = read("a.norq.out.md").section('\n', 0, 0).toUtf8() + "\n\nmy notes\n";
    write("a.norq.out.md", edited);
    const Outcome nonsense = run({"--run", "a.norq", "--check"});
    EXPECT_EQ(nonsense.status, 2);
    EXPECT_TRUE(nonsense.errorLines.value(0).startsWith(
        "pavona: snapshot 'a.norq.out.md' cannot be read: line 3: "))
        << nonsense.errorLines.join('\n');
    EXPECT_EQ(read("a.norq.out.md"), edited);

    for (const QStringList &usage : {QStringList{"--snapshot", "--check"}, QStringList{"--update"},
                                     QStringList{"--snapshot", "--tolerance", "1"}}) {
        const Outcome refused = run(QStringList{"--run", "a.norq"} + usage);
        EXPECT_EQ(refused.status, 2) << usage.join(' ');
        EXPECT_TRUE(refused.errorLines.value(0).startsWith("pavona: --")) << usage.join(' ');
    }
    EXPECT_EQ(read("a.norq.out.md"), edited);

    const Outcome rewritten = run({"--run", "a.norq", "--check", "--update"});
    EXPECT_EQ(rewritten.status, 0) << rewritten.errorLines.join('\n');
    EXPECT_EQ(read("a.norq.out.md"), read("b.norq.out.md")); // a copy of the first
}
