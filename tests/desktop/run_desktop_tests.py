#!/usr/bin/python3
"""Runs one group of real-desktop tests on a private desktop.

Usage: run_desktop_tests.py MODULE
The environment names the programs under test: KOB_TEST_PROGRAM (KOB-DELV),
KOB_TEST_TOOL (kob) and KOB_TEST_REGISTRY (a registry with the Ferret control).
"""
import importlib
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

if __name__ == "__main__":
    module = importlib.import_module(sys.argv[1])
    cases = [value for value in vars(module).values()
             if isinstance(value, type) and issubclass(value, unittest.TestCase)
             and value.__module__ == module.__name__]
    sys.exit(desktop.main(cases))
