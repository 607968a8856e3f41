#!/usr/bin/env python3
"""Regenerates every sound under data/Sounds by running each sound generator in turn (the pet's
generator also rewrites its model, animations and icon, the same bytes as before). Every
generator uses fixed seeds, so a second run changes nothing.
Usage: tools/make_sounds.py [data folder]"""
import os
import subprocess
import sys

GENERATORS = ("make_combat_sounds.py", "make_explosion_sounds.py", "make_footstep_sounds.py", "make_npc_sounds.py",
              "make_mission_sounds.py", "make_music.py", "make_pet.py")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for g in GENERATORS:
        print("-", g)
        subprocess.run([sys.executable, os.path.join(here, g)] + sys.argv[1:2], check=True)


if __name__ == "__main__":
    main()
