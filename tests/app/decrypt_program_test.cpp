// Starts the real program, offscreen, on containers, and answers its
// questions through the test script it reads.

#include "engine/engine_test_support.h"
#include "program_fixture.h"

namespace {

// Each test writes containers into the data folder, runs the program to its end, then checks the
// exit code, the transcript and the files left behind.
class DecryptProgramTest : public program_test::ProgramFixture {
protected:
    QString container(const QString &name, const QByteArray &contents, int cipher, bool record,
                      const std::string &password = "pw-Secret-123")
    {
        engine_test::Crafted c;
        c.cipher = cipher;
        c.password = password;
        c.content = contents;
        c.record = record;
        // file1.bin.mvn stores the name file1.bin, which is the output name the tests expect.
        c.stored_name = name.chopped(4).toStdString();
        return engine_test::write_container(data(name), c);
    }

    // Runs the program to its end with the password password; what it
    // wrote in its transcript.
    using ProgramFixture::run;
    // A run declared here hides the base's overloads, hence the using-declaration. The script has
    // two lines: the password as the reply, then the request to close once idle.
    QStringList run(const QStringList &args, const QString &password, int *exit_code)
    {
        return ProgramFixture::run(
            args, QStringList{QStringLiteral("reply ") + password, QStringLiteral("close-when-idle")}, exit_code);
    }
};

TEST_F(DecryptProgramTest, DecryptsContainersOfEveryCipher)
{
    QStringList args{QStringLiteral("d")};
    QStringList expected_rows;
    for (int cipher = 1; cipher <= 6; ++cipher) {
        const QString name = QStringLiteral("file%1.bin.mvn").arg(cipher);
        // Ciphers 4 to 6 get a record and 1 to 3 do not, so one run covers both. Sizes go from
        // 100001 to 100006, so outputs mixed up between containers would fail the comparison
        // below.
        args << container(name, engine_test::pattern_bytes(100000 + cipher, unsigned(cipher)), cipher, cipher > 3);
        // arg() applies only to the last literal; the number is already in name.
        expected_rows << QStringLiteral("<") + name + QStringLiteral("> Decrypted to: <file%1.bin>\tOK").arg(cipher);
    }
    int code = -1;
    const QStringList t = run(args, QStringLiteral("pw-Secret-123"), &code);
    EXPECT_EQ(code, 0);
    // One dialog for six files: the single scripted reply has to serve them all.
    EXPECT_EQ(with_prefix(t, QStringLiteral("dialog ")), QStringList{QStringLiteral("password Files Selected: [6]")});
    EXPECT_TRUE(with_prefix(t, QStringLiteral("box ")).isEmpty()) << t.join('\n').toStdString();
    EXPECT_EQ(with_prefix(t, QStringLiteral("log ")), expected_rows);
    // The transcript must not give away the password that was typed.
    EXPECT_FALSE(t.join('\n').contains(QStringLiteral("pw-Secret-123")));
    for (int cipher = 1; cipher <= 6; ++cipher) {
        SCOPED_TRACE(cipher);
        EXPECT_EQ(test_support::ScratchDir::read(data(QStringLiteral("file%1.bin").arg(cipher))),
                  engine_test::pattern_bytes(100000 + cipher, unsigned(cipher)));
        EXPECT_FALSE(QFile::exists(data(QStringLiteral("file%1.bin.mvn").arg(cipher))));  // wiped by default
    }
    EXPECT_TRUE(temp_folder_empty());
}

TEST_F(DecryptProgramTest, WrongPasswordLeavesNoOutput)
{
    // A single container opened from the file manager runs the same command.
    const QString c = container(QStringLiteral("secret.txt.mvn"), "the plain text", 5, true);
    int code = -1;
    const QStringList t = run({c}, QStringLiteral("not the password"), &code);
    EXPECT_EQ(code, 1);  // the file of the command line was not done
    EXPECT_EQ(with_prefix(t, QStringLiteral("log ")),
              QStringList{QStringLiteral("secret.txt.mvn Wrong password. Code (-1)\tERROR")});
    EXPECT_FALSE(QFile::exists(data(QStringLiteral("secret.txt"))));
    EXPECT_TRUE(QFile::exists(c));
    // Hidden files are listed as well, so a partial output under some other name would fail here
    // too.
    EXPECT_EQ(QDir(data()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("secret.txt.mvn")});
    EXPECT_TRUE(temp_folder_empty());
}

TEST_F(DecryptProgramTest, DamagedContainerWithRecordIsKept)
{
    const QString c = container(QStringLiteral("damaged.bin.mvn"), engine_test::pattern_bytes(20000, 9), 6, true);
    {
        // The inner block closes the file, which flushes the changed byte before the container is
        // read again and the program starts.
        QFile f(c);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 at = f.size() - 100;
        char byte = 0;
        ASSERT_TRUE(f.seek(at));
        ASSERT_TRUE(f.getChar(&byte));
        // getChar moved the position on by one, so it has to be set back to overwrite the same
        // byte.
        ASSERT_TRUE(f.seek(at));
        // Flipping one bit guarantees a different byte, where a fixed value could equal the one
        // already there.
        ASSERT_TRUE(f.putChar(char(byte ^ 0x01)));
    }
    // Taken after the damage, so the comparison at the end shows that the run itself changed
    // nothing.
    const QByteArray damaged_bytes = test_support::ScratchDir::read(c);
    int code = -1;
    const QStringList t = run({QStringLiteral("d"), c}, QStringLiteral("pw-Secret-123"), &code);
    EXPECT_EQ(code, 1);  // the file of the command line was not done
    // The password is right here, so the row carries -15 and not the -1 of a wrong password.
    EXPECT_EQ(with_prefix(t, QStringLiteral("log ")),
              QStringList{QStringLiteral("damaged.bin.mvn Integrity Record does not match the resulting file. Code (-15)\tERROR")});
    // Looks for this one line among the memo lines; others may stand beside it.
    EXPECT_TRUE(with_prefix(t, QStringLiteral("memo ")).contains(QStringLiteral("ERROR. Integrity Record does not match resulting file.#")));
    // The delete option is on by default; the container stays as it was.
    EXPECT_EQ(test_support::ScratchDir::read(c), damaged_bytes);
    EXPECT_TRUE(temp_folder_empty());
}

}  // namespace
