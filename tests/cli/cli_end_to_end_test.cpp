// Runs itn2brinlow-cli on small hand-made tiles and compares whole output files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_info.h"

namespace fs = std::filesystem;

namespace {

// Path of the program under test inside the build tree; each run through Run, and the forked run
// below, starts this file.
const std::string kCli = std::string(ITN_BINARY_DIR) + "/src/cli/itn2brinlow-cli";
// Folder of the hand-made tiles; its "expected" subfolder holds one folder of reference outputs
// per case, such as two_tiles or no_roads.
const std::string kData = std::string(ITN_TEST_DATA_DIR) + "/roadjob";

// Result of one run: the exit code, or -1 when the process did not exit normally (for example when
// a signal killed it), and the whole text written to stdout and stderr.
struct TRun {
    int status = -1;
    std::string out, err;
};

// Binary mode keeps line ends such as the .mid's CRLF, so files can be compared byte for byte. A
// file that cannot be opened yields an empty string, because nothing is copied from the failed
// stream.
std::string ReadAll(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces any existing file with exactly Text; binary mode writes the bytes as given.
void WriteAll(const fs::path& File, const std::string& Text) {
    std::ofstream(File, std::ios::binary) << Text;
}

// Wraps an argument in single quotes for the POSIX shell that std::system runs, so spaces and
// shell characters pass through unchanged. A quote inside is closed, escaped and reopened: it's
// becomes 'it'\''s'.
std::string Quote(const std::string& Arg) {
    std::string q = "'";
    for (char c : Arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class CliTest : public ::testing::Test {
protected:
    // Each test gets its own empty folder, tests/cli_runs/Suite.Name under the build tree.
    // Removing it first keeps files from an earlier run out of the listings and comparisons below.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(ITN_BINARY_DIR) / "tests" / "cli_runs" / (std::string(info->test_suite_name()) + "." + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    // Env: "NAME=value " assignments put before the program, or empty.
    TRun Run(const std::vector<std::string>& Args, const std::string& Env = "") {
        // The Env assignments come before the program, so the shell sets them for this one command
        // only.
        std::string command = Env + Quote(kCli);
        for (const std::string& arg : Args) command += " " + Quote(arg);
        // stdout and stderr go to files in the test folder, overwritten on each run. stdin is
        // /dev/null, so a run that tried to read it would meet end of file instead of waiting.
        command += " >" + Quote((dir / "stdout").string()) + " 2>" + Quote((dir / "stderr").string()) + " </dev/null";
        // std::system returns a wait status. Only a normal exit gives a code; a run ended by a
        // signal is recorded as -1.
        const int raw = std::system(command.c_str());
        TRun run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadAll(dir / "stdout");
        run.err = ReadAll(dir / "stderr");
        return run;
    }

    // The stdout lines up to "Done in ..." with its elapsed time blanked; the summary after
    // it is checked on its own (SummaryOf).
    static std::string Messages(const std::string& Out) {
        // rfind takes the last "Done in ", so earlier output that contains those words does not
        // move the cut.
        const size_t done = Out.rfind("Done in ");
        if (done == std::string::npos) return Out;
        const size_t end = Out.find('\n', done);
        // Keeps the text before "Done in ", then the text from " (hh:mm:ss)" to the end of that
        // line with its newline. The elapsed time between them and the summary lines after are
        // dropped. Example: "1 / 1\nDone in 0:00:03 (hh:mm:ss)\nRecords written: 0\n" becomes "1 /
        // 1\nDone in hh:mm:ss (hh:mm:ss)\n".
        return Out.substr(0, done) + "Done in hh:mm:ss" +
               Out.substr(Out.find(" (hh:mm:ss)", done), end == std::string::npos ? std::string::npos : end + 1 - Out.find(" (hh:mm:ss)", done));
    }

    // The lines after "Done in ...".
    static std::vector<std::string> SummaryOf(const std::string& Out) {
        std::vector<std::string> lines;
        const size_t done = Out.rfind("Done in ");
        if (done == std::string::npos) return lines;
        // Starts after the newline that ends the "Done in" line; each remaining line, without its
        // newline, becomes one entry. Output with no "Done in " gives an empty list.
        std::istringstream rest(Out.substr(Out.find('\n', done) + 1));
        for (std::string line; std::getline(rest, line);) lines.push_back(line);
        return lines;
    }

    void ExpectSameFile(const fs::path& Expected, const fs::path& Actual) {
        // An ASSERT in a helper returns only from the helper: a missing file is reported, and the
        // calling test goes on to its next check.
        ASSERT_TRUE(fs::exists(Actual)) << Actual;
        EXPECT_EQ(ReadAll(Actual), ReadAll(Expected)) << Actual << " differs from " << Expected;
    }

    void ExpectOutputs(const std::string& ExpectedName, const fs::path& Out,
                       const std::vector<std::string>& Files) {
        // Each named file in the output folder must equal, byte for byte, the file of the same
        // name under expected/ExpectedName.
        for (const std::string& file : Files) ExpectSameFile(fs::path(kData) / "expected" / ExpectedName / file, Out / file);
    }

    fs::path dir;
};

// The five files a MIF run writes when turn restrictions are on; the list order is only the order
// of comparison.
const std::vector<std::string> kMifFiles = {"ITN_network.mif", "ITN_network.mid", "VehicleUse.txt",
                                            "VehicleType.txt", "turn.txt"};

// Expected stdout of the two-tile runs after Messages: three rounds of a per-tile counter. The two
// unknown descriptiveTerm warnings fall between and after the counters of the third round, and the
// second warning names an empty term.
const char* const kTwoTileMessages =
    "1 / 2\n2 / 2\n1 / 2\n2 / 2\n1 / 2\n"
    "Found unknown descriptiveTerm: Track\n"
    "2 / 2\n"
    "Found unknown descriptiveTerm: \n"
    "Done in hh:mm:ss (hh:mm:ss)\n";

TEST_F(CliTest, TwoTilesWithEveryColumnInInches) {
    // Both spellings of the option are used, "--roads=FILE" and "--roads FILE". Both tiles must
    // reach the output, which is checked against the two_tiles fixture.
    const TRun run = Run({"--out=" + (dir / "out").string(), "--format=mif", "--roads=" + kData + "/roads_a.gml",
                          "--roads", kData + "/roads_b.gml", "--turn-restrictions=on", "--attribute2=on",
                          "--attributec=on"});
    // The stderr text is shown when the exit code is wrong, to tell why the run failed.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Messages(run.out), kTwoTileMessages);
    // Warnings and errors go to stderr, and this run must give none.
    EXPECT_EQ(run.err, "");
    ExpectOutputs("two_tiles", dir / "out", kMifFiles);
}

TEST_F(CliTest, CentimetresWithoutLoopSplittingOrRoutingColumns) {
    // Height in cm, loop links not split, Attribute4 and AvoidPattern off. --quiet leaves stdout
    // empty, so only the files are compared.
    const TRun run = Run({"--out=" + (dir / "out").string(), "--format=mif", "--roads=" + kData + "/roads_a.gml",
                          "--roads=" + kData + "/roads_b.gml", "--max-height-unit=cm", "--split-loop-links=off",
                          "--attribute4=off", "--avoid-pattern=off", "--quiet"});
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectOutputs("two_tiles_cm", dir / "out", {"ITN_network.mif", "ITN_network.mid"});
    // Turn restrictions are not asked for here, so turn.txt must not be written.
    EXPECT_FALSE(fs::exists(dir / "out" / "turn.txt"));
}

// A .gz tile next to a user's own .gml of the same name: the conversion reads the .gz, leaves
// both files as they were and leaves no expansion behind, with and without keeping them.
TEST_F(CliTest, GzipInputLeavesInputsAlone) {
    // The copy is overwritten at once with other text. A later change to tile.gml, such as an
    // expansion of tile.gz to that name, would then show as a different content.
    fs::copy_file(kData + "/roads_b.gml", dir / "tile.gml");
    // Compresses the second tile with the gzip program. The conversion reads tile.gz where the
    // plain run read roads_b.gml, and must give the same outputs.
    ASSERT_EQ(std::system(("gzip -c " + Quote(kData + "/roads_b.gml") + " > " + Quote((dir / "tile.gz").string())).c_str()), 0);
    WriteAll(dir / "tile.gml", "a user's own file\n");
    // Kept to prove that neither run rewrites the .gz itself.
    const std::string gz = ReadAll(dir / "tile.gz");
    // One run without --save-unzipped and one with it, each writing to its own output folder.
    for (const char* save : {"off", "on"}) {
        SCOPED_TRACE(save);
        const fs::path out = dir / (std::string("out_") + save);
        const TRun run = Run({"--out=" + out.string(), "--format=mif", "--roads=" + kData + "/roads_a.gml",
                              "--roads=" + (dir / "tile.gz").string(), "--turn-restrictions=on", "--attribute2=on",
                              "--attributec=on", std::string("--save-unzipped=") + save});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Messages(run.out), kTwoTileMessages);
        ExpectOutputs("two_tiles", out, kMifFiles);
        // The user's file, which has the name an expansion would get, keeps its text.
        EXPECT_EQ(ReadAll(dir / "tile.gml"), "a user's own file\n");
        EXPECT_EQ(ReadAll(dir / "tile.gz"), gz);
        std::vector<std::string> left;
        // Only regular files are listed, so the out_off and out_on folders are left out. Any extra
        // file here would be an expansion or some other file left next to the input.
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.is_regular_file()) left.push_back(entry.path().filename().string());
        }
        std::sort(left.begin(), left.end());
        // std::sort orders the names by byte value.
        EXPECT_EQ(left, (std::vector<std::string>{"stderr", "stdout", "tile.gml", "tile.gz"}));
    }
}

// Names of the entries of a folder, sorted.
std::vector<std::string> Listing(const fs::path& Folder) {
    // Lists files and folders alike, sorted; when Folder is the test folder, stdout and stderr
    // appear too.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void Gzip(const std::string& From, const fs::path& To, const char* Level = "") {
    // Level is passed to gzip as given, empty for gzip's default level. A failing gzip fails the
    // assertion here, inside this helper.
    ASSERT_EQ(std::system(("gzip -c " + std::string(Level) + " " + Quote(From) + " > " + Quote(To.string())).c_str()), 0);
}

// Every output format gives the same files, byte for byte, for the tiles plain and compressed,
// also with the same .gz given twice (as the plain file given twice).
TEST_F(CliTest, GzAndPlainInputGiveTheSameOutputInEveryFormat) {
    // A separate input folder, so that its final listing holds only the .gz files made here.
    const fs::path in = dir / "in";
    fs::create_directories(in);
    Gzip(kData + "/roads_a.gml", in / "a.gz");
    // Two members: the second tile split in two.
    const std::string b = ReadAll(kData + "/roads_b.gml");
    // The tile is cut in half by bytes; neither half is valid XML on its own, only the two
    // together.
    WriteAll(in / "b1.gml", b.substr(0, b.size() / 2));
    WriteAll(in / "b2.gml", b.substr(b.size() / 2));
    Gzip((in / "b1.gml").string(), in / "b.gz");
    Gzip((in / "b2.gml").string(), in / "b2.gz", "-1");
    // Appending b2.gz to b.gz gives one file of two gzip members, the second made at level 1. Its
    // inflated text is the whole of roads_b.gml, so the reader must go on past the end of the
    // first member.
    WriteAll(in / "b.gz", ReadAll(in / "b.gz") + ReadAll(in / "b2.gz"));
    // The halves and the second archive are removed, so the final listing must be exactly a.gz and
    // b.gz.
    fs::remove(in / "b1.gml");
    fs::remove(in / "b2.gml");
    fs::remove(in / "b2.gz");
    struct Inputs {
        const char* Name;
        std::vector<std::string> Files;
    };
    // roads_b.gml is given twice, and in the compressed set b.gz twice, so both runs also meet a
    // repeated input.
    const Inputs plain{"plain", {kData + "/roads_a.gml", kData + "/roads_b.gml", kData + "/roads_b.gml"}};
    const Inputs gz{"gz", {(in / "a.gz").string(), (in / "b.gz").string(), (in / "b.gz").string()}};
    // Every format is written from both input sets, into dir/format/plain and dir/format/gz, and
    // the two folders are then compared.
    for (const char* format : {"mif", "shp", "gml2", "kml", "geojson", "csv"}) {
        SCOPED_TRACE(format);
        for (const Inputs* inputs : {&plain, &gz}) {
            // Turn restrictions and Attribute2 are on, so the extra files and extra columns are
            // compared as well.
            std::vector<std::string> args = {"--out=" + (dir / format / inputs->Name).string(),
                                             std::string("--format=") + format, "--turn-restrictions=on",
                                             "--attribute2=on", "--quiet"};
            // Each input gets its own --roads=, in list order.
            for (const std::string& file : inputs->Files) args.push_back("--roads=" + file);
            const TRun run = Run(args);
            ASSERT_EQ(run.status, 0) << run.err;
        }
        // The plain run's folder is the reference: the compressed run must write the same file
        // names with the same bytes.
        const std::vector<std::string> files = Listing(dir / format / "plain");
        ASSERT_EQ(Listing(dir / format / "gz"), files);
        for (const std::string& file : files) ExpectSameFile(dir / format / "plain" / file, dir / format / "gz" / file);
    }
    // No run may leave an expansion or any other file next to the .gz inputs.
    EXPECT_EQ(Listing(in), (std::vector<std::string>{"a.gz", "b.gz"}));
}

// .gz input in a folder the run cannot write to; a run that fails on a damaged .gz and a run
// stopped while reading leave the folder as it was.
TEST_F(CliTest, GzInputFolderIsNeverWritten) {
    const fs::path in = dir / "in";
    fs::create_directories(in);
    Gzip(kData + "/roads_a.gml", in / "a.gz");
    // Two valid archives; b.gz also supplies the bytes for the cut file and for the pipe below.
    Gzip(kData + "/roads_b.gml", in / "b.gz");
    const std::string whole = ReadAll(in / "b.gz");
    // The first half of a valid archive: reading must stop before the gzip end and fail.
    WriteAll(in / "cut.gz", whole.substr(0, whole.size() / 2));
    // A named pipe with a .gz name. The run that reads it blocks until the test writes, so the run
    // can be stopped in the middle of the file.
    ASSERT_EQ(::mkfifo((in / "slow.gz").c_str(), 0644), 0);
    // The listing before any run, pipe included, is what every later listing must equal.
    const std::vector<std::string> before = Listing(in);
    // Read and search rights only, for everyone: runs can open the inputs but cannot create,
    // rename or delete files in this folder.
    fs::permissions(in, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    struct TRestore {
        fs::path Folder;
        // Gives the owner all rights back when the test leaves this scope, even when an ASSERT
        // ends it early, so the next SetUp can remove the folder.
        ~TRestore() { fs::permissions(Folder, fs::perms::owner_all); }
    } restore{in};

    // Save-unzipped is asked for, yet the folder cannot take the expansion; the run must still
    // succeed and match the two_tiles fixture.
    const TRun ok = Run({"--out=" + (dir / "out").string(), "--format=mif", "--roads=" + (in / "a.gz").string(),
                         "--roads=" + (in / "b.gz").string(), "--turn-restrictions=on", "--attribute2=on",
                         "--attributec=on", "--save-unzipped=on"});
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(Messages(ok.out), kTwoTileMessages);
    ExpectOutputs("two_tiles", dir / "out", kMifFiles);
    EXPECT_EQ(Listing(in), before);

    const TRun failed = Run({"--out=" + (dir / "failed").string(), "--format=mif",
                             "--roads=" + (in / "a.gz").string(), "--roads=" + (in / "cut.gz").string()});
    EXPECT_NE(failed.status, 0);
    // The message must name the damaged file in double quotes and must say that it is truncated.
    EXPECT_NE(failed.err.find("\"" + (in / "cut.gz").string() + "\""), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("truncated"), std::string::npos) << failed.err;
    EXPECT_EQ(Listing(in), before);

    // The second input is a pipe that gives half of a .gz and then nothing: the run is stopped
    // while it waits in the middle of that file.
    const std::string out = "--out=" + (dir / "stopped").string();
    // The child's arguments are built before fork, so all the child has to do is redirect and
    // exec.
    const std::string a = "--roads=" + (in / "a.gz").string(), slow = "--roads=" + (in / "slow.gz").string();
    // fork and execl start the program without a shell, which gives the test its process id for
    // SIGINT.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // In the child, execl returns only if starting the program failed; _exit(127) then ends the
    // copy at once, without running any more test code.
    if (pid == 0) {
        // The child's three standard streams go to /dev/null. No format is given, so the run uses
        // its default.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(kCli.c_str(), kCli.c_str(), out.c_str(), a.c_str(), slow.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int fifo = -1;
    // Opening a pipe for writing without blocking fails until some process has it open for
    // reading. The loop therefore waits for the run to reach its second input: up to 600 tries 50
    // ms apart, about 30 seconds.
    for (int i = 0; i < 600 && fifo < 0; ++i) {  // until the run opens the pipe
        fifo = ::open((in / "slow.gz").c_str(), O_WRONLY | O_NONBLOCK);
        if (fifo < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GE(fifo, 0) << "the run did not open the second input";
    if (fifo >= 0) {
        // Half of b.gz goes into the pipe; the run then waits for more that never comes.
        EXPECT_EQ(::write(fifo, whole.data(), whole.size() / 2), static_cast<ssize_t>(whole.size() / 2));
    }
    ::kill(pid, SIGINT);
    if (fifo >= 0) ::close(fifo);  // a run that outlives the signal then meets a cut-off file
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Passes when the signal ended the run or when the run exits with an error; only a successful
    // exit fails.
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Neither the stopped run nor its clean-up may leave a file in the input folder.
    EXPECT_EQ(Listing(in), before);
}

TEST_F(CliTest, WorkedExampleRecord) {
    const TRun run = Run({"--out=" + (dir / "out").string(), "--format=mif",
                          "--roads=" + kData + "/worked_example.gml", "--avoid-pattern=off", "--quiet"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Only the .mid is compared with its fixture; then one record is searched for in it.
    ExpectOutputs("worked_example", dir / "out", {"ITN_network.mid"});
    const std::string mid = ReadAll(dir / "out" / "ITN_network.mid");
    // CRLF line ends on both sides mean the text must be a whole record line that follows another
    // line.
    EXPECT_NE(mid.find("\r\n7,\"6000000000000077\",0,1,\"A Road\",\"Dual Carriageway\",3,\"N\",\"A1\",False,True,1,0,516\r\n"),
              std::string::npos);
}

TEST_F(CliTest, ShapefileNamesColumnsInTenCharacters) {
    // Needs GDAL's ogrinfo tool; without it the test is skipped, not failed.
    if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo is not installed";
    const fs::path out = dir / "out";
    ASSERT_EQ(Run({"--out=" + out.string(), "--format=shp", "--roads=" + kData + "/roads_a.gml", "--quiet"}).status, 0);
    // -ro opens read-only, -al reports all layers, and -so gives only the summary: feature count,
    // extent and column list.
    const std::string info = "ogrinfo -ro -al -so " + Quote((out / "ITN_network.shp").string()) + " > " +
                             Quote((dir / "ogrinfo.txt").string()) + " 2>&1";
    ASSERT_EQ(std::system(info.c_str()), 0);
    const std::string text = ReadAll(dir / "ogrinfo.txt");
    // The eight features come from roads_a.gml alone. The two column names are the ten-character
    // forms of descriptiveTerm and natureOfRoad, each with width 40.
    EXPECT_NE(text.find("Feature Count: 8"), std::string::npos) << text;
    EXPECT_NE(text.find("descriTerm: String (40.0)"), std::string::npos) << text;
    EXPECT_NE(text.find("natureRoad: String (40.0)"), std::string::npos) << text;
}

// After "Done in ..." what was written: records by kind, links left out, turn restrictions,
// the folder and its files. Two tiles (departed, superseded and repeated links, closed links
// in halves, a ferry without its nodes) and a tile with urban paths (links divided at
// connecting nodes).
TEST_F(CliTest, SummaryCountsWhatWasWritten) {
    // Urban-path tiles for the second case, where links are divided at connecting nodes.
    const std::string urban = std::string(ITN_TEST_DATA_DIR) + "/urban";
    const struct {
        const char* name;
        std::vector<std::string> inputs;
        std::vector<std::string> lines;  // before the folder
    } cases[] = {
        {"two_tiles",
         {kData + "/roads_a.gml", kData + "/roads_b.gml"},
         {"Records written: 13",
          "  road links: 12 (0 pieces of links divided at connecting nodes, 4 halves of closed links)",
          "  path links: 0", "  connecting links: 0", "  ferry links: 1",
          "Links left out: 1 departed, 2 superseded, 1 repeated (each written once), 1 ferry link without ferry nodes",
          "Turn restrictions written: 1 No Turn, 2 No Turn through several links, 1 Mandatory Turn"}},
        {"urban",
         {urban + "/roads_joined_by_paths.gml", "--urban=" + urban + "/paths_first_file.gml",
          "--urban=" + urban + "/paths_second_file.gml"},
         {"Records written: 12",
          "  road links: 5 (3 pieces of links divided at connecting nodes, 0 halves of closed links)",
          "  path links: 3", "  connecting links: 4", "  ferry links: 0", "Links left out: 0 departed, 0 superseded",
          "Turn restrictions written: 1 No Turn, 1 No Turn through several links, 1 Mandatory Turn"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir / c.name;
        // Short options -o and -f. Turn restrictions are on, so all five MIF files are written and
        // listed.
        std::vector<std::string> args = {"-o", out.string(), "-f", "mif", "--turn-restrictions=on"};
        args.insert(args.end(), c.inputs.begin(), c.inputs.end());
        const TRun run = Run(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> summary = SummaryOf(run.out);
        // The summary is the expected lines, then one "Output folder:" line, then one line per
        // written file.
        ASSERT_EQ(summary.size(), c.lines.size() + 1 + kMifFiles.size()) << run.out;
        EXPECT_EQ(std::vector<std::string>(summary.begin(), summary.begin() + c.lines.size()), c.lines);
        // The folder is shown as an absolute path ending in a slash.
        EXPECT_EQ(summary[c.lines.size()], "Output folder: " + fs::absolute(out).string() + "/");
        // Every record of the .mid is counted once.
        const std::string mid = ReadAll(out / "ITN_network.mid");
        // The .mid holds one line per record, so its newline count must equal the number in the
        // first summary line.
        EXPECT_EQ("Records written: " + std::to_string(std::count(mid.begin(), mid.end(), '\n')), summary[0]);
        // The files of the folder by name, each with its size.
        std::vector<std::string> files(summary.begin() + c.lines.size() + 1, summary.end());
        // The files in the order the summary lists them, which is byte order of the names: upper
        // case before lower case.
        const std::vector<std::string> names = {"ITN_network.mid", "ITN_network.mif", "VehicleType.txt",
                                                "VehicleUse.txt", "turn.txt"};
        for (size_t i = 0; i < names.size(); ++i) {
            // Each file line must begin with two spaces, the name and " (".
            EXPECT_EQ(files[i].rfind("  " + names[i] + " (", 0), 0u) << files[i];
            const uintmax_t size = fs::file_size(out / names[i]);
            // Skips the two spaces, the name and " (", which is four characters besides the name.
            // Example: "  turn.txt (512 bytes)" leaves "512 bytes)".
            const std::string shown = files[i].substr(names[i].size() + 4);
            // Files under 1000 bytes must show their exact size in bytes; larger ones are shown in
            // kB, whose digits are not checked.
            EXPECT_TRUE(size < 1000 ? shown == std::to_string(size) + " bytes)" : shown.find(" kB)") != std::string::npos)
                << files[i];
        }
    }
}

// A road file without road features gives a network file without records, with a warning.
TEST_F(CliTest, RunWithoutRoadFeatures) {
    // Well-formed XML with no ITN feature in it.
    WriteAll(dir / "other.xml", "<?xml version=\"1.0\"?>\n<catalogue/>\n");
    const TRun run = Run({"--out=" + (dir / "out").string(), "--format=mif", "--turn-restrictions=on",
                          "--roads=" + (dir / "other.xml").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Three rounds of the counter for the one file, and no descriptiveTerm warnings.
    EXPECT_EQ(Messages(run.out), "1 / 1\n1 / 1\n1 / 1\nDone in hh:mm:ss (hh:mm:ss)\n");
    // The warning names the file exactly as given on the command line.
    EXPECT_EQ(run.err, "Warning: No ITN road features found in " + (dir / "other.xml").string() + "\n");
    // The no_roads fixture holds the files of an empty network, turn.txt included.
    ExpectOutputs("no_roads", dir / "out", kMifFiles);
}

// The same in TAB: a table of no records that GDAL opens like the other formats' files.
TEST_F(CliTest, TabWithoutRecordsOpensInGdal) {
    if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo is not installed";
    // --formats reports whether the TAB module can be loaded. If it cannot, the output would be
    // MIF and there would be no .tab to open.
    if (Run({"--formats"}).out.find("MapInfo TAB (default): available") == std::string::npos)
        GTEST_SKIP() << "the TAB module cannot be loaded";
    WriteAll(dir / "other.xml", "<?xml version=\"1.0\"?>\n<catalogue/>\n");
    const fs::path out = dir / "out";
    const TRun run = Run({"--out=" + out.string(), "--format=tab", "--quiet", "--roads=" + (dir / "other.xml").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string info = "ogrinfo -ro -al -so " + Quote((out / "ITN_network.tab").string()) + " > " +
                             Quote((dir / "ogrinfo.txt").string()) + " 2>&1";
    EXPECT_EQ(std::system(info.c_str()), 0);
    const std::string text = ReadAll(dir / "ogrinfo.txt");
    EXPECT_NE(text.find("Feature Count: 0"), std::string::npos) << text;
    // The column list must be present even with no records.
    EXPECT_NE(text.find("ZlevelFrom: Integer"), std::string::npos) << text;
    // ogrinfo's output, stderr included, must contain no GDAL error.
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
}

// Usage errors as the user sees them: nothing to convert, unknown options with the option most
// likely meant; nothing is written.
TEST_F(CliTest, UsageErrorsNameTheProblem) {
    // Every case reuses out and road, and the out folder must never be created.
    const std::string out = "--out=" + (dir / "out").string(), road = kData + "/roads_a.gml";
    // Appended to every usage message.
    const std::string hint = "\nRun with --help for more information.\n";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{out}, "Nothing to convert: give road files (--roads=FILE, or FILE alone) or urban path files (--urban=FILE)"},
        {{out, "--format=mif", "--turn-restrictions=on"},
         "Nothing to convert: give road files (--roads=FILE, or FILE alone) or urban path files (--urban=FILE)"},
        {{out, "--rods=" + road}, "The following argument was not expected: --rods=" + road + " (did you mean --roads?)"},
        {{out, road, "--frmat", "mif"}, "The following argument was not expected: --frmat (did you mean --format?)"},
        {{out, road, "--turn=on"},
         "The following argument was not expected: --turn=on (did you mean --turn-restrictions?)"},
        {{out, road, "--Urban=x"}, "The following argument was not expected: --Urban=x (did you mean --urban?)"},
        // Three options are as close: none is named.
        {{out, road, "--attribute=on"}, "The following argument was not expected: --attribute=on"},
        {{out, road, "--colour=red"}, "The following argument was not expected: --colour=red"},
        {{out, road, "--rods", "-x"},
         "The following arguments were not expected: --rods (did you mean --roads?) -x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const TRun run = Run(c.args);
        // Usage errors exit with 2; failures during a conversion exit with 1 in the tests below.
        EXPECT_EQ(run.status, 2);
        // All of stderr is compared: the case's message followed by the hint line.
        EXPECT_EQ(run.err, c.err + hint);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

// File names without an option are road files, read after those of --roads: the same run as
// with every file given by --roads in that order. A file after --roads or --urban FILE is one
// of them.
TEST_F(CliTest, BareFileArgumentsAreRoadFiles) {
    const std::string a = kData + "/roads_a.gml", b = kData + "/roads_b.gml";
    // The urban paths of the bundled sample, reached from the test data folder.
    const std::string urban = std::string(ITN_TEST_DATA_DIR) + "/../../data/sample/urban_paths.gml";
    const struct {
        std::vector<std::string> files;
        std::vector<std::string> named;  // the same run with options only
    } cases[] = {
        {{a, b}, {"--roads=" + a, "--roads=" + b}},
        {{"--roads=" + b, a}, {"--roads=" + b, "--roads=" + a}},
        {{b, "--roads=" + a}, {"--roads=" + a, "--roads=" + b}},
        {{"--roads", b, a}, {"--roads=" + b, "--roads=" + a}},
        {{"--urban=" + urban, a}, {"--roads=" + a, "--urban=" + urban}},
        {{"--urban", urban, b, a}, {"--roads=" + b, "--roads=" + a, "--urban=" + urban}},
    };
    // Numbers the output folders of the cases: bare1 and named1, bare2 and named2, and so on.
    int n = 0;
    for (const auto& c : cases) {
        // Each case writes twice: into bareN with the bare names, and into namedN with options
        // only.
        const fs::path bare = dir / ("bare" + std::to_string(++n)), named = dir / ("named" + std::to_string(n));
        SCOPED_TRACE(bare.filename().string());
        std::vector<std::string> args = {"--format=mif", "--turn-restrictions=on", "-o", bare.string()};
        args.insert(args.end(), c.files.begin(), c.files.end());
        const TRun run = Run(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        args = {"--format=mif", "--turn-restrictions=on", "-o", named.string()};
        args.insert(args.end(), c.named.begin(), c.named.end());
        const TRun expected = Run(args);
        ASSERT_EQ(expected.status, 0) << expected.err;
        // Progress messages and every file must match, so both runs read the files in the same
        // order.
        EXPECT_EQ(Messages(run.out), Messages(expected.out));
        for (const std::string& file : kMifFiles) ExpectSameFile(named / file, bare / file);
    }
    // Against the fixture: the two tiles in order.
    const TRun run = Run({"--format=mif", "--turn-restrictions=on", "--attribute2=on", "--attributec=on", "-o",
                          (dir / "fixture").string(), a, b});
    // Bare a and b with the same attribute options must give the stdout and files of the two_tiles
    // fixture, which --roads a then --roads b produced.
    EXPECT_EQ(Messages(run.out), kTwoTileMessages);
    ExpectOutputs("two_tiles", dir / "fixture", kMifFiles);
}

TEST_F(CliTest, MifIsReadBackByOgr) {
    if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo is not installed";
    const fs::path out = dir / "out";
    // Two tiles with default options for the rest; only the layer as GDAL reads it is checked.
    ASSERT_EQ(Run({"--out=" + out.string(), "--format=mif", "--roads=" + kData + "/roads_a.gml",
                   "--roads=" + kData + "/roads_b.gml", "--quiet"})
                  .status,
              0);
    const std::string info = "ogrinfo -ro -al -so " + Quote((out / "ITN_network.mif").string()) + " > " +
                             Quote((dir / "ogrinfo.txt").string()) + " 2>&1";
    ASSERT_EQ(std::system(info.c_str()), 0);
    const std::string text = ReadAll(dir / "ogrinfo.txt");
    // The thirteen records written from the two tiles, as in the summary test.
    EXPECT_NE(text.find("Feature Count: 13"), std::string::npos) << text;
    // Each entry is a column line as ogrinfo prints it: name, type, and width with precision where
    // given.
    for (const char* column : {"ID: Integer", "TOID: String (19.0)", "descriptiveTerm: String (40.0)",
                               "RoadName: String (11.0)", "DftNumber: String (5.0)", "Attribute4: Integer",
                               "AvoidPattern: Integer", "VU2: Real (1.0)", "VT2: Real (1.0)"}) {
        EXPECT_NE(text.find(column), std::string::npos) << column << "\n" << text;
    }
}

TEST_F(CliTest, SampleDataIsReadBackByOgr) {
    if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo is not installed";
    // The bundled sample: one plain tile and one compressed tile.
    const std::string sample = std::string(ITN_TEST_DATA_DIR) + "/../../data/sample";
    const fs::path out = dir / "out";
    const TRun run = Run({"--out=" + out.string(), "--format=mif", "--roads=" + sample + "/roads_0001.gml",
                          "--roads=" + sample + "/roads_0002.gz", "--turn-restrictions=on", "--quiet"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string info = "ogrinfo -ro -al -so " + Quote((out / "ITN_network.mif").string()) + " > " +
                             Quote((dir / "ogrinfo.txt").string()) + " 2>&1";
    ASSERT_EQ(std::system(info.c_str()), 0);
    const std::string text = ReadAll(dir / "ogrinfo.txt");
    EXPECT_NE(text.find("Feature Count: 402"), std::string::npos) << text;
    const std::string vocabulary = ReadAll(out / "VehicleUse.txt");
    // VehicleUse.txt has one line per vehicle use, and the .mif must have one VU column for each,
    // numbered from 1.
    const size_t uses = std::count(vocabulary.begin(), vocabulary.end(), '\n');
    ASSERT_GT(uses, 0u);
    for (size_t i = 1; i <= uses; ++i) {
        EXPECT_NE(text.find("VU" + std::to_string(i) + ": Real (1.0)"), std::string::npos) << i;
    }
    // A VU column beyond that count would mean the columns and the list of uses disagree.
    EXPECT_EQ(text.find("VU" + std::to_string(uses + 1) + ":"), std::string::npos);
    EXPECT_NE(text.find("maxHeight: Integer"), std::string::npos);
}

// A tile with one road link and one road link information feature; %s is replaced by a
// fragment of the information feature.
std::string TileWith(const std::string& Information, const std::string& Version = "1") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<osgb:FeatureCollection fid=\"x\">\n"
           " <osgb:networkMember><osgb:RoadLink fid=\"osgb4000000000000001\"><osgb:version>" + Version +
           "</osgb:version><osgb:descriptiveTerm>B Road</osgb:descriptiveTerm>\n"
           "  <osgb:polyline><gml:LineString><gml:coordinates>1,1 2,2</gml:coordinates></gml:LineString></osgb:polyline>"
           "</osgb:RoadLink></osgb:networkMember>\n"
           " <osgb:roadInformationMember><osgb:RoadLinkInformation fid=\"osgb4000000000000002\">"
           "<osgb:version>1</osgb:version>" + Information +
           "<osgb:referenceToRoadLink xlink:href=\"#osgb4000000000000001\"/></osgb:RoadLinkInformation>"
           "</osgb:roadInformationMember>\n"
           "</osgb:FeatureCollection>\n";
}

TEST_F(CliTest, BadInputFailsWithTheDocumentedMessage) {
    struct Case {
        const char* name;
        std::string tile;
        std::string message;
    };
    // A vehicle qualifier with no instruction before it.
    const std::string bus = "<osgb:vehicleQualifier><osgb:type exceptFor=\"false\">Buses</osgb:type></osgb:vehicleQualifier>";
    std::string badCoordinates = TileWith("");
    // Replaces the seven characters "1,1 2,2" with coordinates whose first pair is not numbers.
    badCoordinates.replace(badCoordinates.find("1,1 2,2"), 7, "abc,def 210010,110010");
    // Each message is the reader's or the road job's text, then the file, line and column.
    const Case cases[] = {
        {"version", TileWith("", "2a"), "'2a' is not a valid integer value (version.gml, line 3, column 95)"},
        {"feet", TileWith("<osgb:feet>14.5</osgb:feet>"), "'14.5' is not a valid integer value (feet.gml, line 5, column 140)"},
        {"inches", TileWith("<osgb:inches>six</osgb:inches>"), "'six' is not a valid integer value (inches.gml, line 5, column 143)"},
        {"maxheight", TileWith("<osgb:maxheight>high</osgb:maxheight>"), "Cannot convert value to float (maxheight.gml, line 5, column 150)"},
        {"exceptFor",
         TileWith("<osgb:instruction>Access Limited To</osgb:instruction><osgb:vehicleQualifier>"
                  "<osgb:use exceptFor=\"maybe\">Access</osgb:use></osgb:vehicleQualifier>"),
         "Invalid exceptFor value (exceptFor.gml, line 5, column 235)"},
        {"noExceptFor",
         TileWith("<osgb:instruction>Access Limited To</osgb:instruction><osgb:vehicleQualifier>"
                  "<osgb:use>Access</osgb:use></osgb:vehicleQualifier>"),
         "Invalid exceptFor value (noExceptFor.gml, line 5, column 217)"},
        {"noInstruction", TileWith(bus), // found when the road link is written: its line
         "TForm1.Create_Vehicle_AttributeString : unexpected situation (noInstruction.gml, line 4, column 125)"},
        {"closeTag", "<?xml version=\"1.0\"?>\n<a><b></c></a>\n", "Incorrect close tag in element b (closeTag.gml, line 2, column 8)"},
        {"noRoot", "<?xml version=\"1.0\"?>\n", "No root element found in xml (noRoot.gml, line 2, column 1)"},
        // Its declarations would change what the file says: refused at its "[".
        {"doctype", "<?xml version=\"1.0\"?>\n<!DOCTYPE osgb:FeatureCollection [\n <!ENTITY e \"x\">\n]>\n" +
                        TileWith("").substr(TileWith("").find('\n') + 1),
         "DOCTYPE with an internal subset is not supported (doctype.gml, line 2, column 34)"},
        {"coordinates", badCoordinates,
         "'abc' is not a decimal number in feature 4000000000000001 (coordinates.gml, line 4, column 90)"},
        // Control characters of a name are shown escaped, not sent to the terminal.
        {"controlName", "<?xml version=\"1.0\"?>\n<a>\n  <b\x1b[2J></c></a>\n", "Incorrect close tag in element b\\x1B[2J (controlName.gml, line 3, column 11)"},
    };
    // Each case runs once from a .gml and once from the same text gzipped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path input = dir / (std::string(c.name) + ".gml");
        WriteAll(input, c.tile);
        const TRun run = Run({"--out=" + (dir / "out").string(), "--format=mif", "--roads=" + input.string()});
        // A failed conversion exits with 1, and stderr holds only the message and a newline.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message + "\n");
        // The input must be left as written.
        EXPECT_EQ(ReadAll(input), c.tile);
        // The same tile compressed: the same place, in the inflated text of the .gz file.
        const fs::path gz = dir / (std::string(c.name) + ".gz");
        // Compressed at gzip's default level from the .gml just written.
        Gzip(input.string(), gz);
        const TRun gzRun = Run({"--out=" + (dir / "out").string(), "--format=mif", "--roads=" + gz.string()});
        EXPECT_EQ(gzRun.status, 1);
        std::string gzMessage = c.message;
        gzMessage.replace(gzMessage.rfind(".gml, line"), 4, ".gz");
        EXPECT_EQ(gzRun.err, gzMessage + "\n");
    }
}

// The first error in file order ends the run, whichever file is read first.
TEST_F(CliTest, ErrorOfALaterFileComesAfterItsLine) {
    // Malformed XML: the close tag does not match the open b element.
    WriteAll(dir / "bad.gml", "<?xml version=\"1.0\"?>\n<a><b></c></a>\n");
    const std::string good = kData + "/roads_a.gml", bad = (dir / "bad.gml").string();
    TRun run = Run({"--out=" + (dir / "out").string(), "--format=mif", "--roads=" + good, "--roads=" + bad});
    EXPECT_EQ(run.status, 1);
    // Both counter lines are printed, the second for the bad file, and nothing follows the error
    // on stdout.
    EXPECT_EQ(run.out, "1 / 2\n2 / 2\n");
    EXPECT_EQ(run.err, "Incorrect close tag in element b (bad.gml, line 2, column 8)\n");
    run = Run({"--out=" + (dir / "out").string(), "--format=mif", "--roads=" + bad, "--roads=" + good});
    EXPECT_EQ(run.status, 1);
    // With the bad file first, its counter line is the only output, because the good file is never
    // reached.
    EXPECT_EQ(run.out, "1 / 2\n");
    EXPECT_EQ(run.err, "Incorrect close tag in element b (bad.gml, line 2, column 8)\n");
}

// A file size limit ends the run with a write error, not with a signal; the message names
// the file by its final name and gives the reason.
TEST_F(CliTest, FileSizeLimitIsAWriteError) {
    // ulimit -f is a shell builtin, so the limit is set inside a bash that then runs the program.
    // With a limit of one block, the first output file soon reaches it, while the test process
    // itself stays unlimited.
    const std::string command = "ulimit -f 1; " + Quote(kCli) + " --out=" + Quote((dir / "out").string()) +
                                " --format=mif --quiet --roads=" + Quote(kData + "/roads_a.gml") + " --roads=" +
                                Quote(kData + "/roads_b.gml") + " >/dev/null 2>" + Quote((dir / "stderr").string());
    const int raw = std::system(("bash -c " + Quote(command)).c_str());
    // A normal exit, not death by the file size signal.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    const std::string err = ReadAll(dir / "stderr");
    // The message starts with the folder and "ITN_network.mi", so it may name the .mif or the
    // .mid; the reason follows the quoted name.
    EXPECT_EQ(err.rfind("Stream write error in file \"" + (dir / "out").string() + "/ITN_network.mi", 0), 0u) << err;
    EXPECT_NE(err.find("\". File too large\n"), std::string::npos) << err;
}

TEST_F(CliTest, UnusableFilesAndUsageErrors) {
    WriteAll(dir / "plain.txt", "x");
    // A path that does not exist in the empty test folder.
    const std::string missing = (dir / "missing.gml").string();
    TRun run = Run({"--out=" + (dir / "out").string(), "--roads=" + missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Cannot open file \"" + missing + "\". No such file or directory\n");
    // Nothing is written when an input cannot be opened.
    EXPECT_FALSE(fs::exists(dir / "out" / "VehicleUse.txt"));

    const std::string road = "--roads=" + kData + "/roads_a.gml";
    // The output path is an existing plain file.
    run = Run({"--out=" + (dir / "plain.txt").string(), road});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Output folder \"" + (dir / "plain.txt").string() + "\" is not a folder\n");

    // A folder below a plain file cannot be created.
    run = Run({"--out=" + (dir / "plain.txt" / "sub").string(), road});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Cannot create output folder"), std::string::npos) << run.err;

    // An input that the run would replace.
    fs::create_directories(dir / "out");
    // An input with the name of a file the run would write into the same folder.
    WriteAll(dir / "out" / "VehicleUse.txt", "<a/>");
    run = Run({"--out=" + (dir / "out").string(), "--roads=" + (dir / "out" / "VehicleUse.txt").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("would be overwritten"), std::string::npos) << run.err;
    // The input is refused before anything is written, so it keeps its content.
    EXPECT_EQ(ReadAll(dir / "out" / "VehicleUse.txt"), "<a/>");

    // Each argument list is a usage error of its own and must exit with 2 and some text on stderr;
    // "x" is a relative output folder name.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--format=mif"}, {"--out=x", "--format=dxf"}, {"--out=x", "--turn-restrictions=yes"},
             {"--out=x", "--codepage=99999"}, {"--out=x", "--unknown"}, {"--out=x", "--codepage=1234"},
             {"--out=x", "--codepage=0"}, {"--out=x", "--codepage=-1252"}, {"--out=x", "--codepage=cp1252"},
             {"--out=x", "--geojson-wgs84"}, {"--out=x", "-f", "kml", "--geojson-wgs84"}, {"-f", "dxf"},
             {"--out=x", "--format"}, {"-q"}}) {
        run = Run(args);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_FALSE(run.err.empty());
    }
    // The unknown code page case again, this time to check its message text and that 1252 is among
    // the listed code pages.
    run = Run({"--out=x", "--codepage=1234"});
    EXPECT_EQ(run.err.rfind("--codepage: 1234 is not a code page the output can be written in; use one of ", 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find(" 1252, "), std::string::npos) << run.err;
    // None of these usage errors may create the relative folder x in the working directory.
    EXPECT_FALSE(fs::exists("x"));
    run = Run({"--help"});
    EXPECT_EQ(run.status, 0);
    // Each option and each format name must appear in the help text.
    for (const char* option : {"-o,--out", "-f,--format", "--roads", "--urban", "--split-loop-links",
                               "--turn-restrictions", "--max-height-unit", "--attribute2", "--attributec",
                               "--attribute4", "--avoid-pattern", "--save-unzipped", "--codepage", "--geojson-wgs84",
                               "-q,--quiet", "--phase-times", "--version", "--formats", "kml", "geojson", "csv"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

TEST_F(CliTest, VersionNamesTheProgramTheWindowsVersionAndTheBuild) {
    const TRun run = Run({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // kVersionText comes from app_info.h, the header shared with the program.
    const std::string start = std::string("itn2brinlow-cli ") + itn::kVersionText + " (";
    EXPECT_EQ(run.out.rfind(start, 0), 0u) << run.out;
    // Requires at least one character between "(" and the closing ")\n".
    ASSERT_GT(run.out.size(), start.size() + 2);
    EXPECT_EQ(run.out.substr(run.out.size() - 2), ")\n");
    // The only newline is the last character, so the version fits on one line.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
}

TEST_F(CliTest, FormatsListsEveryFormatAndWhyTabIsMissing) {
    TRun run = Run({"--formats"});
    EXPECT_EQ(run.status, 0);
    std::cout << run.out;  // the transformation PROJ uses on this system, for the test log
    // Each format name is matched at the start of an indented line with its trailing space, so a
    // name inside a longer word does not count.
    for (const char* format :
         {"\n  mif ", "\n  shp ", "\n  tab ", "\n  gml2 ", "\n  gpkg ", "\n  kml ", "\n  geojson ", "\n  csv "})
        EXPECT_NE(run.out.find(format), std::string::npos) << format << "\n" << run.out;
    EXPECT_NE(run.out.find("transformed by PROJ: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" accuracy "), std::string::npos) << run.out;

    const std::string missing = (dir / "libnothing.so").string();
    // Points the TAB module at a library that does not exist; the quoted value applies to this run
    // only.
    run = Run({"--formats"}, "ITN2BRINLOW_TAB_MODULE=" + Quote(missing) + " ");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("  tab      MapInfo TAB (default): not available, MIF/MID is written instead ("),
              std::string::npos)
        << run.out;
    // The reason names the path that could not be loaded.
    EXPECT_NE(run.out.find(missing), std::string::npos) << run.out;
}

TEST_F(CliTest, FormatNamesInAnyLetterCaseAndShortOptions) {
    struct Case {
        std::vector<std::string> args;  // before the output folder and the road file
        const char* file;               // the network file expected
    };
    // Format names in any letter case, short forms both separate and attached, and "GML 2" with
    // its space all choose the format; GML 2 writes a .xml file.
    const Case cases[] = {
        {{"-f", "SHP"}, "ITN_network.shp"},
        {{"--format=Mif"}, "ITN_network.mif"},
        {{"--format", "GML2"}, "ITN_network.xml"},
        {{"--format=GML 2"}, "ITN_network.xml"},  // as the window names it
        {{"-fGeoJSON"}, "ITN_network.geojson"},
        {{"-f", "Kml"}, "ITN_network.kml"},
        {{"--format=CSV"}, "ITN_network.csv"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path out = dir / ("out" + std::to_string(++n));
        std::vector<std::string> args = c.args;
        for (const std::string& arg : {std::string("-o"), out.string(), "--roads=" + kData + "/roads_a.gml"})
            args.push_back(arg);
        const TRun run = Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::exists(out / c.file));
        // Without --quiet, the first line of stdout is the counter for the one input.
        EXPECT_EQ(run.out.rfind("1 / 1\n", 0), 0u) << run.out;
    }
}

// --quiet leaves stderr to warnings and the error of a failed run, and stdout empty.
TEST_F(CliTest, QuietPrintsOnlyWarningsAndErrors) {
    // XML with no features, for the warning case.
    WriteAll(dir / "other.xml", "<a/>");
    WriteAll(dir / "bad.gml", "<?xml version=\"1.0\"?>\n<a><b></c></a>\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string env;
        int status;
        std::string err;
    };
    // other is the bare path, so the case adds "--roads=" itself.
    const std::string good = "--roads=" + kData + "/roads_a.gml", other = (dir / "other.xml").string();
    const Case cases[] = {
        {"success", {"--quiet", "-f", "mif", good, "--roads=" + kData + "/roads_b.gml"}, "", 0, ""},
        {"short form", {"-q", "-f", "mif", good}, "", 0, ""},
        {"input without features", {"-q", "-f", "mif", good, "--roads=" + other}, "", 0,
         "Warning: No ITN road features found in " + other + "\n"},
        {"TAB module missing", {"-q", good}, "ITN2BRINLOW_TAB_MODULE=" + Quote((dir / "none.so").string()) + " ", 0,
         "Warning: the TAB module cannot be loaded - creating MIF instead ("},
        {"failure", {"-q", "-f", "mif", good, "--roads=" + (dir / "bad.gml").string()}, "", 1,
         "Incorrect close tag in element b (bad.gml, line 2, column 8)\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        // Each case writes to its own folder: out1, out2 and so on.
        args.push_back("--out=" + (dir / ("out" + std::to_string(++n))).string());
        const TRun run = Run(args, c.env);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        // Only the start of stderr is compared, because the TAB warning goes on with the load
        // error, whose text depends on the system.
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        // Only the TAB case, the one that sets an environment variable, may write more than its
        // expected text.
        EXPECT_EQ(run.err.size() > c.err.size(), c.env != "") << run.err;
    }
}

// An input that holds nothing of its layer is named in a warning; the run still succeeds.
TEST_F(CliTest, InputsWithoutFeaturesAreNamedInWarnings) {
    const std::string sample = std::string(ITN_TEST_DATA_DIR) + "/../../data/sample";
    // Well-formed XML holding an element with an fid that is not an ITN feature.
    WriteAll(dir / "other.xml", "<?xml version=\"1.0\"?>\n<catalogue><item fid=\"osgb1000000000000001\"/></catalogue>\n");
    const std::string urbanFile = sample + "/urban_paths.gml", roadFile = kData + "/roads_a.gml",
                      other = (dir / "other.xml").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string warnings;
    };
    const Case cases[] = {
        {"urban paths given as roads", {"--roads=" + urbanFile}, "Warning: No ITN road features found in " + urbanFile + "\n"},
        {"other XML as roads", {"--roads=" + roadFile, "--roads=" + other},
         "Warning: No ITN road features found in " + other + "\n"},
        {"roads given as urban paths", {"--urban=" + roadFile, "--roads=" + roadFile},
         "Warning: No ITN urban path features found in " + roadFile + "\n"},
        {"other XML as urban paths", {"--urban=" + urbanFile, "--urban=" + other},
         "Warning: No ITN urban path features found in " + other + "\n"},
        {"both layers in place", {"--urban=" + urbanFile, "--roads=" + roadFile}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.push_back("--format=mif");
        args.push_back("--out=" + (dir / ("out" + std::to_string(++n))).string());
        const TRun run = Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        // All of stderr must be exactly the expected warnings, and in the last case there are
        // none.
        EXPECT_EQ(run.err, c.warnings);
        // The run reached the end and printed its timing line.
        EXPECT_NE(Messages(run.out).find("Done in hh:mm:ss (hh:mm:ss)\n"), std::string::npos) << run.out;
    }
}

// The code pages every writer can name are accepted and named in the MIF header.
TEST_F(CliTest, CodePagesTheOutputCanName) {
    // Each code page paired with the CharSet name expected in the .mif header.
    const std::pair<const char*, const char*> cases[] = {
        {"1252", "WindowsLatin1"}, {"1250", "WindowsLatin2"}, {"65001", "UTF-8"}, {"28595", "ISO8859_5"}, {"850", "CodePage850"}};
    for (const auto& [codepage, charset] : cases) {
        SCOPED_TRACE(codepage);
        // One output folder per code page, named by its number.
        const fs::path out = dir / codepage;
        const TRun run = Run({"-o", out.string(), "-f", "mif", "-q", std::string("--codepage=") + codepage,
                              "--roads=" + kData + "/roads_a.gml"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(ReadAll(out / "ITN_network.mif").find(std::string("CharSet \"") + charset + "\""), std::string::npos);
    }
}

}  // namespace

// The bundled sample in every job format, read back by GDAL: the same records and columns
// as the MIF output; the extra formats parse as JSON, XML and CSV lines.
TEST_F(CliTest, SampleInEveryFormatIsReadBack) {
    if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo is not installed";
    const std::string sample = std::string(ITN_TEST_DATA_DIR) + "/../../data/sample";
    // Converts the sample (both tiles and the urban paths) into dir/format and returns that
    // folder; no warning is allowed.
    auto convert = [&](const std::string& format) {
        const fs::path out = dir / format;
        const TRun run = Run({"--out=" + out.string(), "--format=" + format, "--roads=" + sample + "/roads_0001.gml",
                              "--roads=" + sample + "/roads_0002.gz", "--urban=" + sample + "/urban_paths.gml",
                              "--quiet"});
        EXPECT_EQ(run.status, 0) << format << ": " << run.err;
        EXPECT_EQ(run.err.find("Warning"), std::string::npos) << run.err;
        return out;
    };
    // Writes ogrinfo's summary of one file next to the outputs and returns its text.
    auto ogrinfo = [&](const fs::path& file) {
        const fs::path text = dir / (file.filename().string() + ".ogrinfo");
        const std::string command = "ogrinfo -ro -al -so " + Quote(file.string()) + " > " + Quote(text.string()) + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << file;
        return ReadAll(text);
    };
    const std::string mif = ogrinfo(convert("mif") / "ITN_network.mif");
    // The MIF layer's "Feature Count: N" line is the reference every other format must repeat.
    const size_t count_at = mif.find("Feature Count: ");
    ASSERT_NE(count_at, std::string::npos) << mif;
    const std::string count = mif.substr(count_at, mif.find('\n', count_at) - count_at);
    // Column names as the MIF reader lists them ("Name: Type (w.p)").
    std::vector<std::string> columns;
    // The column lines come after the "Data axis" line of the summary. Every later line containing
    // ": " counts as a column, named by the part before the colon.
    std::istringstream lines(mif.substr(mif.find("Data axis")));
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(": ");
        if (colon != std::string::npos && line.find("Data axis") == std::string::npos) columns.push_back(line.substr(0, colon));
    }
    // More than 15 columns shows that the column list was found and read.
    ASSERT_GT(columns.size(), 15u) << mif;

    const std::pair<std::string, std::string> formats[] = {
        {"shp", "ITN_network.shp"}, {"tab", "ITN_network.tab"}, {"gml2", "ITN_network.xml"}};
    // Each format as GDAL reads it must have the MIF count and every MIF column name.
    for (const auto& [format, file] : formats) {
        const std::string info = ogrinfo(convert(format) / file);
        EXPECT_NE(info.find(count), std::string::npos) << format << "\n" << info;
        for (const std::string& column : columns) {
            // The shapefile has its own names for two columns and cuts the others to 10 characters.
            std::string name = column;
            // descriptiveTerm and natureOfRoad get their own names; every other name is cut to ten
            // characters.
            if (format == "shp")
                name = column == "descriptiveTerm" ? "descriTerm" : column == "natureOfRoad" ? "natureRoad" : column.substr(0, 10);
            // The name is matched at the start of a line and followed by ": ", so a longer name
            // beginning with it does not count.
            EXPECT_NE(info.find("\n" + name + ": "), std::string::npos) << format << " lacks " << name;
        }
    }
    const fs::path json = convert("geojson") / "ITN_network.geojson";
    // python3's json.tool exits non-zero if the file is not valid JSON.
    EXPECT_EQ(std::system(("python3 -m json.tool " + Quote(json.string()) + " >/dev/null").c_str()), 0);
    const fs::path kml = convert("kml") / "ITN_network.kml";
    // minidom raises an error, and python exits non-zero, if the KML is not well-formed XML.
    EXPECT_EQ(std::system(("python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' " +
                           Quote(kml.string())).c_str()),
              0);
    const std::string csv = ReadAll(convert("csv") / "ITN_network.csv");
    // The CSV is only checked for having content.
    EXPECT_FALSE(csv.empty());
}

// KML, and GeoJSON when asked, hold WGS 84 longitude/latitude: GDAL reads the sample's extent
// inside Great Britain's box. Plain GeoJSON keeps British National Grid and its crs member.
TEST_F(CliTest, KmlAndWgs84GeoJsonLieInGreatBritain) {
    if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo is not installed";
    const std::string sample = std::string(ITN_TEST_DATA_DIR) + "/../../data/sample";
    struct Extent {
        // All zero until read from ogrinfo's output.
        double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    };
    // Converts the sample in the given format into dir/file, reads the layer extent from ogrinfo,
    // and returns the extent with the text of the written file.
    auto extentOf = [&](const std::vector<std::string>& formatArgs, const std::string& file) {
        const fs::path out = dir / file;
        std::vector<std::string> args = formatArgs;
        for (const std::string& arg : {"--out=" + out.string(), "--roads=" + sample + "/roads_0001.gml",
                                       "--roads=" + sample + "/roads_0002.gz", "--urban=" + sample + "/urban_paths.gml",
                                       std::string("--quiet")})
            args.push_back(arg);
        const TRun run = Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        const fs::path text = dir / (file + ".ogrinfo");
        EXPECT_EQ(std::system(("ogrinfo -ro -al -so " + Quote((out / file).string()) + " > " + Quote(text.string()) +
                               " 2>&1").c_str()),
                  0);
        const std::string info = ReadAll(text);
        Extent e;
        const size_t at = info.find("Extent: (");
        EXPECT_NE(at, std::string::npos) << info;
        if (at != std::string::npos)
            EXPECT_EQ(std::sscanf(info.c_str() + at, "Extent: (%lf, %lf) - (%lf, %lf)", &e.xmin, &e.ymin, &e.xmax, &e.ymax), 4)
                << info;
        return std::make_pair(e, ReadAll(out / file));
    };
    // A box around Great Britain in degrees: longitude -9 to 2.5, latitude 49 to 61. A non-empty
    // extent inside it means x is longitude and y is latitude.
    auto expectInGreatBritain = [](const Extent& e) {
        EXPECT_GE(e.xmin, -9.0);
        EXPECT_LE(e.xmax, 2.5);
        EXPECT_GE(e.ymin, 49.0);
        EXPECT_LE(e.ymax, 61.0);
        EXPECT_LT(e.xmin, e.xmax);
        EXPECT_LT(e.ymin, e.ymax);
    };
    {
        SCOPED_TRACE("kml");
        const auto [extent, text] = extentOf({"--format=kml"}, "ITN_network.kml");
        expectInGreatBritain(extent);
    }
    {
        SCOPED_TRACE("geojson in WGS 84");
        const auto [extent, text] = extentOf({"--format=geojson", "--geojson-wgs84"}, "ITN_network.geojson");
        expectInGreatBritain(extent);
        // GeoJSON in WGS 84 is written without a crs member.
        EXPECT_EQ(text.find("\"crs\""), std::string::npos);
    }
    {
        SCOPED_TRACE("geojson in British National Grid");
        const auto [extent, text] = extentOf({"--format=geojson"}, "ITN_network.geojson");
        // British National Grid eastings are metres and not negative here; an extent reaching past
        // 1000 shows they are not degrees.
        EXPECT_GE(extent.xmin, 0.0);
        EXPECT_GT(extent.xmax, 1000.0);
        // The crs member names EPSG:27700, British National Grid, in this exact compact form.
        EXPECT_NE(text.find("\"crs\":{\"type\":\"name\",\"properties\":{\"name\":\"EPSG:27700\"}}"), std::string::npos);
    }
}

// GeoJSON's logical columns are JSON true and false: GDAL reads them as booleans, with the
// values the MIF output has. In WGS 84 a coordinate has at most 7 decimals.
TEST_F(CliTest, GeoJsonLogicalsAreBooleansAndDegreesHaveSevenDecimals) {
    if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo is not installed";
    const std::string sample = std::string(ITN_TEST_DATA_DIR) + "/../../data/sample";
    // Each Trunk and Primary value as ogrinfo reads it, in record order.
    auto logicals = [&](const std::vector<std::string>& FormatArgs, const std::string& File) {
        std::vector<std::string> args = FormatArgs;
        // Road files are given bare and urban paths by --urban. The output folder has the same
        // name as the file inside it, hence dir/File/File below.
        for (const std::string& arg : {"--out=" + (dir / File).string(), std::string("--quiet"), sample + "/roads_0001.gml",
                                       sample + "/roads_0002.gz", "--urban=" + sample + "/urban_paths.gml"})
            args.push_back(arg);
        EXPECT_EQ(Run(args).status, 0);
        const fs::path text = dir / (File + ".ogrinfo");
        // Without -so, ogrinfo prints every feature with one field per line, in the form "  Trunk
        // (type) = value".
        EXPECT_EQ(std::system(("ogrinfo -ro -al " + Quote((dir / File / File).string()) + " > " + Quote(text.string()) +
                               " 2>&1").c_str()),
                  0);
        std::vector<std::string> values;
        std::istringstream lines(ReadAll(text));
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("  Trunk (", 0) == 0 || line.rfind("  Primary (", 0) == 0) values.push_back(line);
        }
        return std::make_pair(values, ReadAll(text));
    };
    const auto [mif, mifText] = logicals({"-f", "mif"}, "ITN_network.mif");
    // More than 800 values, covering both columns of every record.
    ASSERT_GT(mif.size(), 800u);
    for (const bool wgs84 : {false, true}) {
        SCOPED_TRACE(wgs84 ? "WGS 84" : "British National Grid");
        std::vector<std::string> args = {"-f", "geojson"};
        if (wgs84) args.push_back("--geojson-wgs84");
        const auto [json, jsonText] = logicals(args, "ITN_network.geojson");
        // GDAL shows a JSON boolean column as an Integer with the Boolean subtype.
        EXPECT_NE(jsonText.find("Trunk: Integer(Boolean)"), std::string::npos) << jsonText.substr(0, 2000);
        EXPECT_NE(jsonText.find("Primary: Integer(Boolean)"), std::string::npos);
        // Same number of values in the same record order, so they can be compared one by one.
        ASSERT_EQ(json.size(), mif.size());
        size_t trues = 0;
        for (size_t i = 0; i < mif.size(); ++i) {
            // The value is the text after " = ".
            const std::string value = mif[i].substr(mif[i].find(" = ") + 3);  // True, False; F for urban links
            const bool isTrue = value == "True" || value == "T";
            trues += isTrue;
            // The GeoJSON line must keep the MIF line's indent and name, with the boolean type and
            // 1 for true or 0 for false. Example: a MIF line "  Trunk (...) = True" must appear as
            // "  Trunk (Integer(Boolean)) = 1".
            EXPECT_EQ(json[i], mif[i].substr(0, mif[i].find(" (")) + " (Integer(Boolean)) = " + (isTrue ? "1" : "0"));
        }
        // At least one true value, so columns that are all false do not pass.
        EXPECT_GT(trues, 0u);
        // The decimals of every number in the coordinates.
        const std::string text = ReadAll(dir / "ITN_network.geojson" / "ITN_network.geojson");
        size_t most = 0;
        // Takes each "coordinates" member up to the next '}'.
        for (size_t at = text.find("\"coordinates\":"); at != std::string::npos; at = text.find("\"coordinates\":", at + 1)) {
            const std::string coordinates = text.substr(at, text.find('}', at) - at);
            for (size_t dot = coordinates.find('.'); dot != std::string::npos; dot = coordinates.find('.', dot + 1))
                most = std::max(most, coordinates.find_first_not_of("0123456789", dot + 1) - dot - 1);
        }
        if (wgs84) {
            // Exactly 7: no more than seven decimals, and at least one coordinate that uses all
            // seven.
            EXPECT_EQ(most, 7u);
        } else {
            EXPECT_LE(most, 3u);  // British National Grid as the input gives it
        }
    }
}

// A coordinate that has no place in WGS 84 ends the run with an error instead of being
// written as "INF". (Far larger values, such as 1e300, are refused when they are read.)
TEST_F(CliTest, CoordinatesOutsideWgs84FailTheRun) {
    // The first easting becomes 1e10, which reads as a number but lies outside what the WGS 84
    // transformation can take.
    const std::string tile = TileWith("").replace(TileWith("").find("1,1 2,2"), 7, "1e10,5 2,2");
    WriteAll(dir / "far.gml", tile);
    for (const std::vector<std::string>& format : {std::vector<std::string>{"-f", "kml"},
                                                   std::vector<std::string>{"-f", "geojson", "--geojson-wgs84"}}) {
        SCOPED_TRACE(format[1]);
        std::vector<std::string> args = format;
        args.push_back("--out=" + (dir / "out").string());
        args.push_back("--roads=" + (dir / "far.gml").string());
        const TRun run = Run(args);
        EXPECT_EQ(run.status, 1);
        // The run exits with 1, and the coordinate is shown in plain digits: 1e10 as 10000000000.
        EXPECT_EQ(run.err, "Cannot transform the coordinates (10000000000, 5) to WGS 84\n");
    }
}
