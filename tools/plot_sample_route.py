#!/usr/bin/python3
"""Draws a converted network from its GeoPackage with one shortest route on it, computed from the
columns routers read: source, target, cost and reverse_cost (a negative cost: no travel that way).

The route is found by networkx's Dijkstra, as pgRouting's pgr_dijkstra finds it; by default
to a path node, along the route that uses the paths most. Needs the Debian
packages python3-gdal, python3-matplotlib and python3-networkx. The picture in docs/ is made from
the bundled sample:

    itn2brinlow-cli --out=out-gpkg --format=gpkg --turn-restrictions=on \\
        --roads=data/sample/roads_0001.gml --roads=data/sample/roads_0002.gz \\
        --urban=data/sample/urban_paths.gml
    tools/plot_sample_route.py out-gpkg/ITN_network.gpkg docs/sample-route.png
"""
import argparse
import math
import sys

import matplotlib

matplotlib.use("Agg")  # files only, no display needed
import matplotlib.pyplot as plt  # noqa: E402
import networkx  # noqa: E402
from matplotlib.collections import LineCollection  # noqa: E402
from matplotlib.lines import Line2D  # noqa: E402
from osgeo import ogr  # noqa: E402

ogr.UseExceptions()

URBAN_CLASS = 15  # the class number of urban path and connecting links in Attribute4


def read_network(path):
    """Edges (id, source, target, cost, reverse_cost, points, urban, oneway) of the GeoPackage."""
    dataset = ogr.Open(path)
    layer = dataset.GetLayerByName("ITN_network")
    if layer is None:
        sys.exit(f"plot_sample_route: {path} has no layer ITN_network")
    edges = []
    for feature in layer:
        geometry = feature.GetGeometryRef()
        points = [p[:2] for p in geometry.GetPoints()] if geometry is not None else []
        attribute4 = feature["Attribute4"] if feature.GetFieldIndex("Attribute4") >= 0 else None
        urban = attribute4 is not None and attribute4 % 32 == URBAN_CLASS
        edges.append((feature["ID"], feature["source"], feature["target"], feature["cost"], feature["reverse_cost"],
                      points, urban, feature["Oneway"]))
    return edges


def graph_of(edges):
    """The directed graph routers build: an arc each way the costs allow, the cheaper of parallel ones."""
    graph = networkx.DiGraph()
    for edge_id, source, target, cost, reverse_cost, _, _, _ in edges:
        for a, b, weight in ((source, target, cost), (target, source, reverse_cost)):
            if weight is not None and weight >= 0 and a and b:
                if not graph.has_edge(a, b) or graph[a][b]["weight"] > weight:
                    graph.add_edge(a, b, weight=weight, edge=edge_id)
    return graph


def node_points(edges):
    points = {}
    for _, source, target, _, _, line, _, _ in edges:
        if line:
            points.setdefault(source, line[0])
            points.setdefault(target, line[-1])
    return points


def default_ends(graph, points, edges):
    """A route that takes the paths: in the largest part of the graph where every node reaches
    every other, to the path node whose route from the node farthest away runs longest on paths."""
    part = max(networkx.strongly_connected_components(graph), key=len)
    urban_edges = {e[0]: e for e in edges if e[6]}
    path_nodes = sorted(n for e in urban_edges.values() for n in (e[1], e[2]) if n in part)
    best = None
    for end in path_nodes or sorted(part):
        start = max(sorted(part), key=lambda n: math.dist(points[n], points[end]))
        route = networkx.dijkstra_path(graph, start, end)
        on_paths = sum(graph[a][b]["weight"] for a, b in zip(route, route[1:]) if graph[a][b]["edge"] in urban_edges)
        if best is None or on_paths > best[0]:
            best = (on_paths, start, end)
    return best[1], best[2], part


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("gpkg", help="ITN_network.gpkg of a run")
    parser.add_argument("picture", help="PNG file to write")
    parser.add_argument("--from-node", type=int, help="source node of the route (default: see above)")
    parser.add_argument("--to-node", type=int, help="target node of the route")
    parser.add_argument("--title", default="itn2brinlow: the bundled sample as a GeoPackage, with a shortest route")
    args = parser.parse_args()

    edges = read_network(args.gpkg)
    graph = graph_of(edges)
    points = node_points(edges)
    start, end, part = default_ends(graph, points, edges)
    if args.from_node is not None and args.to_node is not None:
        start, end = args.from_node, args.to_node
    length, route = networkx.single_source_dijkstra(graph, start, end)
    route_edges = {graph[a][b]["edge"] for a, b in zip(route, route[1:])}

    figure, axes = plt.subplots(figsize=(11, 8), dpi=110)
    roads = [e[5] for e in edges if not e[6] and len(e[5]) >= 2]
    urban = [e[5] for e in edges if e[6] and len(e[5]) >= 2]
    axes.add_collection(LineCollection(roads, colors="#9a9a9a", linewidths=1.1, zorder=2))
    axes.add_collection(LineCollection(urban, colors="#e6194b", linewidths=1.2, linestyles=(0, (3, 1.5)), zorder=2))
    oneway = [e[5] for e in edges if e[7] in (1, 2) and len(e[5]) >= 2]
    axes.add_collection(LineCollection(oneway, colors="#555555", linewidths=1.1, zorder=2))
    path = [e[5] for e in edges if e[0] in route_edges]
    axes.add_collection(LineCollection(path, colors="#1f4e9c", linewidths=5, capstyle="round", alpha=0.55, zorder=3))
    for node, marker, label in ((start, "o", f"from node {start}"), (end, "s", f"to node {end}")):
        x, y = points[node]
        axes.plot([x], [y], marker=marker, markersize=9, color="#1f4e9c", markeredgecolor="white", zorder=4)
        axes.annotate(label, (x, y), textcoords="offset points", xytext=(8, 8), fontsize=9, zorder=5)
    axes.set_aspect("equal")
    # The part of the network the route lies in (the sample's other tile and its long ferry
    # link lie outside).
    xs = [points[n][0] for n in part]
    ys = [points[n][1] for n in part]
    margin = 120
    axes.set_xlim(min(xs) - margin, max(xs) + margin)
    axes.set_ylim(min(ys) - margin, max(ys) + margin)
    axes.ticklabel_format(style="plain", useOffset=False)
    axes.grid(color="#e6e6e6", linewidth=0.5, zorder=0)
    axes.tick_params(labelsize=8)
    axes.set_xlabel("easting (m, British National Grid)", fontsize=8)
    axes.set_ylabel("northing (m)", fontsize=8)
    axes.set_title(args.title)
    axes.legend(handles=[
        Line2D([], [], color="#1f4e9c", linewidth=4,
               label=f"shortest route: {len(route) - 1} links, {length:.0f} m (cost, reverse_cost)"),
        Line2D([], [], color="#9a9a9a", linewidth=1.1, label=f"road link ({len(roads)})"),
        Line2D([], [], color="#555555", linewidth=1.1, label=f"one-way road link ({len(oneway)})"),
        Line2D([], [], color="#e6194b", linewidth=1.2, linestyle=(0, (3, 1.5)),
               label=f"urban path or connecting link ({len(urban)})"),
    ], loc="upper center", bbox_to_anchor=(0.5, -0.07), ncol=2, fontsize=8, frameon=False)
    figure.tight_layout()
    figure.savefig(args.picture)
    print(f"{args.picture}: route from node {start} to node {end}, {len(route) - 1} links, {length:.1f} m")


if __name__ == "__main__":
    main()
