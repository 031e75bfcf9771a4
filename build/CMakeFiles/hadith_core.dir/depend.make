# Empty dependencies file for hadith_core.
# This may be replaced when dependencies are built.
