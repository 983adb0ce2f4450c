# The Debian packages that building the game needs.
BUILD_PACKAGES=(build-essential cmake qt6-base-dev libsdl2-mixer-dev libgl-dev fonts-dejavu-core fonts-liberation)
