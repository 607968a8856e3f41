#!/usr/bin/env python3
"""Writes the soldiers' sounds as small mono 16-bit WAV files under data/Sounds/NPC: footsteps,
the rifle shot, and voice clips (alert cries, taunts, the friendly soldier's replies and jokes).
Voices are a formant synthesis (a buzzing source through three vowel resonances, noise for the
consonants; see sound_synth.say), the steps and the shot come from the footstep and combat
generators; everything uses a fixed seed, so every run writes the same bytes.
Usage: tools/make_npc_sounds.py [data folder]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_combat_sounds import shot  # noqa: E402
from make_footstep_sounds import footstep  # noqa: E402
from sound_synth import say, write_wav  # noqa: E402


def rifle():
    """The soldiers' rifle: the player's rifle report, a little darker and with more of the
    town's echo (it is mostly heard from afar)."""
    return shot(4, 0.8, 2000, 130, 0.045, 3000, 0.45, ((0.11, 0.3), (0.21, 0.2), (0.36, 0.1)), mech=(0.05, 1.1))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    folder = os.path.join(root, "Sounds", "NPC")
    os.makedirs(folder, exist_ok=True)
    low, high = 115, 140  # two soldiers' voices
    sounds = {
        # Boots on the town's paving.
        "Step1": footstep("Asphalt", 1),
        "Step2": footstep("Pavement", 2),
        "Step3": footstep("Asphalt", 3),
        "RifleShot": rifle(),
        # Alert cries: "Hey!", "Over there!"
        "Alert1": say([("h", 0.07), ("e", 0.16, 1.3), ("y", 0.12)], high, 5),
        "Alert2": say([("o", 0.12, 1.2), ("w", 0.04), ("er", 0.12), ("", 0.03), ("e", 0.12, 1.3), ("r", 0.1)], low, 6),
        # Taunts: "Come on!", "Got you!", "Move!"
        "Taunt1": say([("k", 0.05), ("a", 0.13), ("m", 0.08), ("", 0.02), ("o", 0.16, 1.3), ("n", 0.1)], low, 7),
        "Taunt2": say([("g", 0.04), ("o", 0.14, 1.2), ("t", 0.05), ("y", 0.05), ("u", 0.18)], high, 8),
        "Taunt3": say([("m", 0.08), ("u", 0.2, 1.3), ("f", 0.1)], low, 9),
        # The friendly soldier's replies: "Right behind you" / "With you", "I'll stay" / "Holding",
        # "Moving!" / "On it"
        "Follow": say([("r", 0.06), ("a", 0.1), ("i", 0.08), ("t", 0.04), ("", 0.03), ("i", 0.08),
                       ("h", 0.04), ("a", 0.1), ("i", 0.06), ("n", 0.06), ("y", 0.04), ("u", 0.14)], high, 10),
        "Stay": say([("a", 0.1), ("i", 0.06), ("l", 0.06), ("", 0.03), ("s", 0.08), ("t", 0.03), ("e", 0.16, 1.2),
                     ("y", 0.08)], high, 11),
        "MoveTo": say([("m", 0.07), ("u", 0.14, 1.3), ("f", 0.05), ("i", 0.08), ("n", 0.08)], high, 12),
        "Follow2": say([("w", 0.06), ("i", 0.1), ("", 0.03), ("y", 0.04), ("u", 0.2, 1.2)], low, 13),
        "Stay2": say([("h", 0.06), ("o", 0.14, 1.2), ("l", 0.08), ("i", 0.08), ("n", 0.1)], low, 14),
        "MoveTo2": say([("o", 0.12, 1.2), ("n", 0.08), ("i", 0.08), ("t", 0.05)], low, 15),
        # The friendly soldier fed up with being poked: "Stop it!", "Cut it out!"
        "Joke1": say([("s", 0.08), ("t", 0.04), ("o", 0.16, 1.3), ("p", 0.05), ("", 0.03), ("i", 0.08), ("t", 0.05)],
                     high, 16),
        "Joke2": say([("k", 0.05), ("u", 0.1, 1.1), ("t", 0.04), ("i", 0.07), ("t", 0.04), ("a", 0.1, 1.3),
                      ("u", 0.1), ("t", 0.05)], low, 17),
    }
    for name, samples in sounds.items():
        level = 0.75 if name.startswith("Step") else 0.8 if name == "RifleShot" else 0.9
        write_wav(os.path.join(folder, name + ".wav"), samples, peak=level)


if __name__ == "__main__":
    main()
