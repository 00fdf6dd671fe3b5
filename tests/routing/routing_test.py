#!/usr/bin/env python3
"""Routes on the GeoPackage output with real routers.

A throwaway PostgreSQL cluster with PostGIS and pgRouting is made in a temporary folder and
started on a private unix socket (as the user "postgres" when this runs as root, since
PostgreSQL refuses to run as root); each network is converted with itn2brinlow-cli, loaded with
ogr2ogr and routed on with pgr_dijkstra and pgr_trsp. The cluster and its folder are removed
at the end, also when a test fails or the run is interrupted.

Usage: routing_test.py --cli ITN2BRINLOW_CLI --gen-itn GEN_ITN --data TESTS_DATA_DIR [unittest args]
"""
import argparse
import glob
import math
import os
import pwd
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import unittest

try:
    import networkx
except ImportError:
    sys.exit("python3-networkx is not installed; scripts/install-deps.sh installs it")

ARGS = None
CLUSTER = None
WORK = None  # the test's files; removed at the end like the cluster


class Cluster:
    """A PostgreSQL cluster in a temporary folder, reached through a unix socket there."""

    PORT = 5432

    def __init__(self):
        bindirs = sorted(glob.glob("/usr/lib/postgresql/*/bin"), key=lambda d: int(d.split("/")[-2]))
        bindir = os.environ.get("ITN_PG_BINDIR") or (bindirs[-1] if bindirs else "")
        if not os.path.exists(os.path.join(bindir, "initdb")):
            raise RuntimeError("PostgreSQL is not installed (initdb not found under /usr/lib/postgresql); "
                               "scripts/install-deps.sh installs it with PostGIS and pgRouting")
        self.bindir = bindir
        self.folder = tempfile.mkdtemp(prefix="itn-routing-")
        self.socket = self.folder
        self.started = False
        # PostgreSQL does not run as root: its folder then belongs to the packages' postgres user,
        # in /tmp when that user cannot reach the temporary folder root chose.
        self.run_as = []
        if os.geteuid() == 0:
            user = pwd.getpwnam("postgres")
            self.run_as = ["runuser", "-u", "postgres", "--"]
            os.chown(self.folder, user.pw_uid, user.pw_gid)
            if subprocess.run(self.run_as + ["test", "-w", self.folder]).returncode != 0:
                os.rmdir(self.folder)
                self.folder = self.socket = tempfile.mkdtemp(prefix="itn-routing-", dir="/tmp")
                os.chown(self.folder, user.pw_uid, user.pw_gid)
        self.data = os.path.join(self.folder, "data")
        self.databases = 0
        try:
            self._server(["initdb", "-D", self.data, "-A", "trust", "-U", "itn", "-E", "UTF8", "--no-sync"])
            self._server(["pg_ctl", "-D", self.data, "-l", os.path.join(self.folder, "server.log"), "-w", "-o",
                          f"-k {self.socket} -c listen_addresses='' -p {self.PORT} -c fsync=off", "start"])
            self.started = True
            # Databases made later inherit the extensions from template1.
            self.sql("template1", "CREATE EXTENSION postgis; CREATE EXTENSION pgrouting;")
        except BaseException:
            self.remove()
            raise

    def _server(self, command):
        command = self.run_as + [os.path.join(self.bindir, command[0])] + command[1:]
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if done.returncode != 0:
            raise RuntimeError(f"{' '.join(command)} failed:\n{done.stdout}")

    def remove(self):
        if self.started:
            subprocess.run(self.run_as + [os.path.join(self.bindir, "pg_ctl"), "-D", self.data, "-m", "immediate",
                                          "-w", "stop"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.started = False
        shutil.rmtree(self.folder, ignore_errors=True)

    def connection(self, database):
        return f"host={self.socket} port={self.PORT} user=itn dbname={database}"

    def sql(self, database, text):
        """Rows of the last statement of text, each a list of strings."""
        done = subprocess.run(["psql", "-X", "-q", "-At", "-F", "|", "-v", "ON_ERROR_STOP=1",
                               "-h", self.socket, "-p", str(self.PORT), "-U", "itn", "-d", database, "-c", text],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise AssertionError(f"psql failed on {text!r}:\n{done.stderr}")
        return [line.split("|") for line in done.stdout.splitlines() if line]

    def load(self, gpkg):
        """A new database holding the GeoPackage's tables, as ogr2ogr loads them."""
        self.databases += 1
        database = f"network{self.databases}"
        self.sql("postgres", f"CREATE DATABASE {database}")
        run(["ogr2ogr", "-f", "PostgreSQL", f"PG:{self.connection(database)}", gpkg])
        return database


def run(command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed:\n{done.stdout}")
    return done.stdout


def convert(out, roads, urban=(), turns=True):
    """ITN_network.gpkg of the road and urban files, in the folder out."""
    command = [ARGS.cli, f"--out={out}", "--format=gpkg", "--quiet",
               f"--turn-restrictions={'on' if turns else 'off'}"]
    command += [f"--roads={f}" for f in roads] + [f"--urban={f}" for f in urban]
    run(command)
    return os.path.join(out, "ITN_network.gpkg")


EDGES = "SELECT id, source, target, cost, reverse_cost FROM itn_network"
RESTRICTIONS = "SELECT id, path::BIGINT[], cost FROM turn_restrictions"


class Network:
    """A network loaded into the cluster, routed on by coordinates and read by TOID."""

    def __init__(self, test, folder, roads, urban=()):
        self.test = test
        self.gpkg = convert(folder, roads, urban)
        self.db = CLUSTER.load(self.gpkg)

    def node(self, x, y):
        rows = CLUSTER.sql(self.db, f"""
            SELECT source FROM itn_network WHERE ST_StartPoint(geom) ~= ST_SetSRID(ST_MakePoint({x}, {y}), 27700)
            UNION SELECT target FROM itn_network WHERE ST_EndPoint(geom) ~= ST_SetSRID(ST_MakePoint({x}, {y}), 27700)""")
        self.test.assertEqual(len(rows), 1, f"one node at ({x}, {y})")
        return int(rows[0][0])

    def route(self, function, start, end):
        """(cost, TOIDs of the edges in order) of a route between two points; None when none."""
        a, b = self.node(*start), self.node(*end)
        if function == "dijkstra":
            call = f"pgr_dijkstra('{EDGES}', {a}, {b})"
        else:
            call = f"pgr_trsp('{EDGES}', '{RESTRICTIONS}', {a}, {b})"
        rows = CLUSTER.sql(self.db, f"""
            SELECT r.agg_cost, r.edge, n.toid FROM {call} r LEFT JOIN itn_network n ON n.id = r.edge
            ORDER BY r.path_seq""")
        if not rows:
            return None
        return round(float(rows[-1][0]), 6), [toid for _, edge, toid in rows if edge != "-1"]

    def restrictions(self):
        """Each row of turn_restrictions as the TOIDs of its path."""
        rows = CLUSTER.sql(self.db, """
            SELECT r.id, string_agg(n.toid, ' ' ORDER BY p.k) FROM turn_restrictions r,
              unnest(r.path::BIGINT[]) WITH ORDINALITY AS p(edge, k) JOIN itn_network n ON n.id = p.edge
            GROUP BY r.id ORDER BY r.id""")
        return [tuple(path.split(" ")) for _, path in rows]


def T(n):
    """TOID of link n of the hand-made networks."""
    return f"71000000000000{n:02d}"


class HandMadeNetworks(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(dir=WORK)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def data(self, name):
        return os.path.join(ARGS.data, "routing", name)

    def test_one_way_street_forces_the_detour(self):
        net = Network(self, self.folder, [self.data("one_way_street.gml")])
        a, b = (530000, 180000), (530100, 180000)
        # A to B only round the square; B to A along the street.
        self.assertEqual(net.route("dijkstra", a, b), (300.0, [T(4), T(3), T(2)]))
        self.assertEqual(net.route("dijkstra", b, a), (100.0, [T(1)]))

    def test_no_turn_forces_the_detour(self):
        # Also when a path divides the first link of the turn: its piece at the junction is named.
        for urban in ([], [self.data("path_dividing_the_first_link.gml")]):
            with self.subTest(urban=bool(urban)):
                net = Network(self, tempfile.mkdtemp(dir=self.folder), [self.data("no_turn.gml")], urban)
                s, q = (530000, 180000), (530100, 180100)
                first = [T(11) + "_1", T(11) + "_2"] if urban else [T(11)]
                self.assertEqual(net.restrictions(), [(first[-1], T(13))])
                self.assertEqual(net.route("dijkstra", s, q), (200.0, first + [T(13)]))
                self.assertEqual(net.route("trsp", s, q), (400.0, first + [T(12), T(14), T(15)]))
                # The restriction has a direction: from Q the turn into S T is allowed.
                self.assertEqual(net.route("trsp", q, s), (200.0, [T(13)] + first[::-1]))

    def test_mandatory_turn_leaves_only_its_turn(self):
        net = Network(self, self.folder, [self.data("mandatory_turn.gml")])
        # From W J: every other way out of J is forbidden, the U-turn too; S J, one-way towards
        # J, is no way out and gets no row.
        self.assertEqual(sorted(net.restrictions()), [(T(21), T(21)), (T(21), T(22))])
        w, e, s = (530000, 180000), (530200, 180000), (530100, 179900)
        diagonal = round(100 * math.sqrt(2), 6)
        self.assertEqual(net.route("dijkstra", w, e), (200.0, [T(21), T(22)]))
        self.assertEqual(net.route("trsp", w, e), (round(200 + diagonal, 6), [T(21), T(23), T(25)]))
        self.assertEqual(net.route("trsp", w, s), (round(200 + 2 * diagonal, 6), [T(21), T(23), T(25), T(26)]))
        # Coming from S, the turn into J W is allowed.
        self.assertEqual(net.route("trsp", s, w), (200.0, [T(24), T(21)]))

    def test_path_joined_at_connecting_node_is_reachable_from_the_road(self):
        net = Network(self, self.folder, [self.data("no_turn.gml")], [self.data("path_dividing_the_first_link.gml")])
        s, path_end = (530000, 180000), (530050, 179900)
        self.assertEqual(net.route("dijkstra", s, path_end),
                         (150.0, [T(11) + "_1", "7600000000000001", "7300000000000001"]))
        self.assertEqual(net.route("dijkstra", path_end, (530200, 180100))[0], 350.0)


class GeneratedNetwork(unittest.TestCase):
    """A generated network of a few thousand links, with urban paths."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(dir=WORK)
        data = os.path.join(cls.folder, "in")
        run([ARGS.gen_itn, "--links", "3000", "--files", "2", "--urban", "300", "--seed", "11", "--out", data])
        cls.gpkg = convert(os.path.join(cls.folder, "out"), sorted(glob.glob(os.path.join(data, "roads_*.gml"))),
                           [os.path.join(data, "urban_paths.gml")])
        cls.db = CLUSTER.load(cls.gpkg)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_dijkstra_costs_equal_those_of_networkx(self):
        # The same edges, read from the GeoPackage itself.
        graph = networkx.DiGraph()
        with sqlite3.connect(self.gpkg) as db:
            for source, target, cost, reverse_cost in db.execute(
                    "SELECT source, target, cost, reverse_cost FROM ITN_network"):
                for a, b, weight in ((source, target, cost), (target, source, reverse_cost)):
                    if weight >= 0 and (not graph.has_edge(a, b) or graph[a][b]["weight"] > weight):
                        graph.add_edge(a, b, weight=weight)
        nodes = sorted(graph.nodes)
        self.assertGreater(len(nodes), 2000)
        # Most pairs in the largest part where every node reaches every other, a few anywhere.
        connected = sorted(max(networkx.strongly_connected_components(graph), key=len))
        pick = random.Random(5)
        starts = pick.sample(connected, 10) + pick.sample(nodes, 3)
        ends = pick.sample(connected, 10) + pick.sample(nodes, 3)
        rows = CLUSTER.sql(self.db, f"""SELECT start_vid, end_vid, agg_cost FROM pgr_dijkstraCost('{EDGES}',
                           ARRAY{starts}::BIGINT[], ARRAY{ends}::BIGINT[])""")
        pg = {(int(a), int(b)): float(cost) for a, b, cost in rows}
        expected = {}
        for a in starts:
            lengths = networkx.single_source_dijkstra_path_length(graph, a)
            for b in ends:
                if b in lengths and a != b:
                    expected[(a, b)] = lengths[b]
        self.assertGreater(len(expected), 90)
        self.assertEqual(sorted(pg), sorted(expected))
        for pair, cost in expected.items():
            self.assertAlmostEqual(pg[pair], cost, delta=1e-6 * max(1.0, cost), msg=str(pair))

    def test_nodes_are_the_link_ends(self):
        # One node number for each point where links end, and one point for each number.
        rows = CLUSTER.sql(self.db, """
            WITH ends AS (SELECT source AS node, ST_AsBinary(ST_StartPoint(geom)) AS point FROM itn_network
                          UNION ALL SELECT target, ST_AsBinary(ST_EndPoint(geom)) FROM itn_network)
            SELECT (SELECT count(*) FROM (SELECT point FROM ends GROUP BY point HAVING count(DISTINCT node) > 1) a),
                   (SELECT count(*) FROM (SELECT node FROM ends GROUP BY node HAVING count(DISTINCT point) > 1) b),
                   (SELECT count(*) FROM ends WHERE node IS NULL OR node < 1)""")
        self.assertEqual(rows, [["0", "0", "0"]])

    def test_costs_are_the_lengths_in_the_open_directions(self):
        rows = CLUSTER.sql(self.db, """
            SELECT count(*) FILTER (WHERE abs(greatest(cost, reverse_cost) - ST_Length(geom)) > 1e-6),
                   count(*) FILTER (WHERE oneway = 1 AND (reverse_cost <> -1 OR cost < 0)),
                   count(*) FILTER (WHERE oneway = 2 AND (cost <> -1 OR reverse_cost < 0)),
                   count(*) FILTER (WHERE oneway = 0 AND cost <> reverse_cost),
                   count(*) FILTER (WHERE oneway = 1), count(*) FILTER (WHERE oneway = 2)
            FROM itn_network""")
        bad_length, bad1, bad2, bad0, one, two = map(int, rows[0])
        self.assertEqual((bad_length, bad1, bad2, bad0), (0, 0, 0, 0))
        self.assertGreater(one + two, 0)

    def test_restriction_paths_run_edge_to_edge(self):
        rows = CLUSTER.sql(self.db, """
            WITH steps AS (SELECT r.id, p.k, p.edge FROM turn_restrictions r,
                           unnest(r.path::BIGINT[]) WITH ORDINALITY AS p(edge, k))
            SELECT count(*), count(*) FILTER (WHERE NOT (a.source IN (b.source, b.target)
                                                      OR a.target IN (b.source, b.target)))
            FROM steps s JOIN steps t ON t.id = s.id AND t.k = s.k + 1
            JOIN itn_network a ON a.id = s.edge JOIN itn_network b ON b.id = t.edge""")
        steps, apart = map(int, rows[0])
        self.assertGreater(steps, 20)
        self.assertEqual(apart, 0)


def main():
    global ARGS, CLUSTER, WORK
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--gen-itn", required=True)
    parser.add_argument("--data", required=True)
    ARGS, rest = parser.parse_known_args()
    # A timeout or Ctrl+C stops the tests and still removes the cluster.
    stopped = []

    def stop(number, frame):
        stopped.append(number)
        raise KeyboardInterrupt

    for s in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, stop)
    WORK = tempfile.mkdtemp(prefix="itn-routing-files-")
    try:
        CLUSTER = Cluster()
        program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
        return 0 if program.result.wasSuccessful() else 1
    except KeyboardInterrupt:
        return 128 + (stopped[0] if stopped else signal.SIGINT)
    finally:
        if CLUSTER:
            CLUSTER.remove()
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
